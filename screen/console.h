// Console services: the text console every screen draws with, over the emulated PC.
// Positions are 1-based and relative to the current window, which is the whole screen
// but in one clearing step of the lister.
#pragma once

#include <cstdint>
#include <string_view>

// The console's state, as a fresh run has it: CurrentAttr is the attribute the services
// write and clear with, StartupAttr the one found under the cursor at the start, and
// the window the part of the screen they work in (absolute positions).
struct ConsoleState {
  uint8_t CurrentAttr = 7;
  uint8_t StartupAttr = 7;
  int WinLeft = 1, WinTop = 1, WinRight = 80, WinBottom = 25;
};
extern ConsoleState Console;

// Puts the console's state back as a fresh run has it.
void ResetConsole();

// Starts the console: the mode in force (3 when it is none the console knows), the
// whole screen as window, the start-up attribute from the cell under the cursor.
void ConsoleStart();
int CurrentMode();

void SetVideoMode(int mode);
void SetWindow(int left, int top, int right, int bottom);
void MoveCursor(int col, int row);
int CursorCol();
int CursorRow();
void SetForeground(int c);
void SetBackground(int c);
void ClearWindow();
void ClearToLineEnd();
void PutChar(uint8_t ch, int width = 0);
void PutText(std::string_view text, int width = 0);
void NewLine();
uint8_t GetKey();
void Pause(int ms);
void SetCursorShape(uint16_t shape);
void SetKeyRepeatFast();

// Ends the run as Ctrl-Break does ("^C", status 255) when one is pending; what every
// console write and key read does first.
void CheckBreak();

inline constexpr uint16_t CursorHidden = 0x2607;
inline constexpr uint16_t CursorVisible = 0x0506;
