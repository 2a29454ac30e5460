// The viewer: a line chain shown 24 lines at a time above the status row, with one-line
// block moves, page runs, start and end, and a 20-cell progress bar.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/counted.h"

struct LineNode;

// The viewer's settings: the text colours and the tab width.
extern uint8_t ViewerFore;
extern uint8_t ViewerBack;
extern uint8_t TabSize;

// The viewer's state, as a fresh run has it.
struct ViewerState {
  LineNode* TopLine = nullptr;  // the line in the top row
  bool RedrawBar = false;       // the progress bar is drawn again before the next key
  uint32_t LineCount = 0;       // the Number of the chain's last record
  Text255 SearchText;           // what the search prompt read last
};
extern ViewerState Viewer;

// Puts the viewer's state and settings back as a fresh run has them.
void ResetViewer();

// Views the chain that starts at first until Esc.
void RunViewer(LineNode* first);
// Draws the 24 lines from TopLine down.
void DrawPage();

// Searches from the top line down for text, without regard to the case of a-z.
void SearchForward(std::string_view text);
