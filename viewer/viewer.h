// The viewer: a line chain shown 24 lines at a time above the status row, with one-line
// block moves, page runs, start and end, and a 20-cell progress bar.
#pragma once

#include <cstdint>
#include <string>

#include "platform/counted.h"

struct LineNode;

// The viewer's settings: the text colours and the tab width.
extern uint8_t ViewerFore;
extern uint8_t ViewerBack;
extern uint8_t TabSize;

extern LineNode* TopLine;
extern uint32_t LineCount;
extern bool RedrawBar;
extern Text255 SearchText;

void RunViewer(LineNode* first);
void DrawPage();
void DrawLine(std::string_view text);
void StepUp();
void StepDown();
void DrawProgress();
std::string BarString(int n);

// Searches from the top line down for text, without regard to the case of a-z.
Text255 UpperCased(std::string_view s);
void SearchForward(std::string_view text);
