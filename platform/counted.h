// Counted strings: a length byte and a fixed capacity of code page 437 bytes, the form
// every text value of the program takes in its records.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// The program's one case rule: only a-z fold, to A-Z; every other byte, those from 128
// up included, stays itself.
inline uint8_t UpCase(uint8_t b) {
  return static_cast<uint8_t>(b - 'a') < 26 ? static_cast<uint8_t>(b - 32) : b;
}

template <int Capacity>
struct Counted {
  static_assert(Capacity >= 1 && Capacity <= 255);
  uint8_t Length = 0;
  uint8_t Chars[Capacity];

  std::string_view View() const { return {reinterpret_cast<const char*>(Chars), Length}; }
  // Keeps what fits, as assigning to a shorter string does.
  void Assign(std::string_view text) {
    size_t n = text.size() < Capacity ? text.size() : Capacity;
    std::memcpy(Chars, text.data(), n);
    Length = static_cast<uint8_t>(n);
  }
  bool operator==(std::string_view text) const { return View() == text; }
};

using Text255 = Counted<255>;
