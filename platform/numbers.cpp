// Reading whole numbers from text.
#include "platform/numbers.h"

namespace {

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d;
}

}  // namespace

bool ReadWholeNumber(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A sign or "$" with no digit after it ends here, as does blank text.
  if (i == text.size()) return false;
  int64_t v = 0;
  // The negative side reaches one further: "-2147483648" is read, "2147483648" is not.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0) return false;
    v = v * base + d;
    // Tested at every digit, so v is at most 2^31 before the next step and v * base + d cannot
    // overflow 64 bits.
    if (v > limit) return false;
  }
  value = static_cast<int32_t>(negative ? -v : v);
  return true;
}
