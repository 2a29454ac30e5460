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

extern LineNode* TopLine;  // the line in the top row
extern bool RedrawBar;     // the progress bar is drawn again before the next key

// Views the chain that starts at first until Esc.
void RunViewer(LineNode* first);
// Draws the 24 lines from TopLine down.
void DrawPage();

// Searches from the top line down for text, without regard to the case of a-z.
void SearchForward(std::string_view text);
