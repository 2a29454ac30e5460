// The run time's reading of a whole number from text, as the colour codes of the title
// banner and the tab size prompt read theirs.
#pragma once

#include <cstdint>
#include <string_view>

// Leading blanks, one optional sign, then decimal digits or "$" and hexadecimal digits,
// and nothing after them; the value must lie in the signed 32-bit range. False for
// anything else, an empty or all-blank text included.
bool ReadWholeNumber(std::string_view text, int32_t& value);
