// The line editor of the prompts: one line of text edited in place in a field that
// starts at the cursor.
#pragma once

#include <cstdint>

#include "platform/counted.h"

// Edits text in a field of width cells holding at most max_length characters (one less
// when the field scrolls, that is when width < max_length). Returns on Enter or Esc; the
// text keeps every edit either way.
void EditLine(int width, int max_length, Text255& text, uint8_t fill);
