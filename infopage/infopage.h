// The information page: the pack's built-in page kept in video memory below the visible
// screen, glided through scan line by scan line under a title bar held fixed in the
// bottom row by the CRT controller's split screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/scancodes.h"

// Shows the page until Esc; Up and Down glide it by one row.
void ShowInfoScreen();

// The page's state, as a fresh run has it: the video row shown in the top text row
// (read by the tests), and the last glide's direction.
struct InfoPageState {
  uint8_t InfoTopRow = 2;
  uint8_t InfoLastKey = ScanUp;
};
extern InfoPageState InfoPage;

// Puts the page's state back as a fresh run has it.
void ResetInfoPage();

// For the tests.
// Writes text straight into video memory from (column, row) in attribute; the row is
// taken modulo 256, and nothing is clipped.
void PutTextDirect(int column, int row, uint8_t attribute, std::string_view text);
