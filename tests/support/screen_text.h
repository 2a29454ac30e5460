// Test helpers: video memory and frames as rows of text and attributes, temporary
// files, and whole runs of the program on the headless front end.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/headless/headless.h"
#include "platform/compose.h"
#include "platform/run.h"
#include "platform/scancodes.h"

// Row r (1-based) of video memory: its characters as UTF-8 glyphs, trailing blanks cut.
std::string VideoRowText(int row);
// The same row's characters as raw bytes, all 80.
std::string VideoRowBytes(int row);
uint8_t VideoChar(int col, int row);
uint8_t VideoAttr(int col, int row);
std::string FrameRowText(const Frame& frame, int row);

// A fresh directory under the system's temporary directory, removed by the destructor.
struct TempDir {
  std::string Path;
  TempDir();
  ~TempDir();
  std::string Write(std::string_view name, std::string_view bytes) const;
};

// Makes a directory the current one for the life of the record.
struct InDirectory {
  std::string Before;
  explicit InDirectory(const std::string& path);
  ~InDirectory();
};

// Resets the headless front end, queues keys (plain bytes; use Ext() for extended
// keys) and runs the program on words; returns the exit status.
struct Key {
  uint8_t Ascii;
  uint8_t Scan;
};
inline Key Ext(uint8_t scan) {
  return Key{0, scan};
}
inline Key Plain(char c) {
  return Key{static_cast<uint8_t>(c), 0};
}
// How a failing test names a key: Plain('x') or Ext(72).
void PrintTo(const Key& key, std::ostream* out);
int RunWith(const std::vector<std::string>& words, const std::vector<Key>& keys,
            const RunSettings& settings = {});
