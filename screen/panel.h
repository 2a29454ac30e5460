// Pop-up panels: the raised light-grey box every pop-up opens in, and the one copy of
// the screen that lets a pop-up vanish without a trace. Pop-ups do not nest.
#pragma once

#include <cstdint>

inline constexpr int SavedScreenBytes = 4000;
// The panels' state: the one copy of the screen, as a fresh run has it (zeros).
struct PanelState {
  uint8_t SavedScreen[SavedScreenBytes] = {};
};
extern PanelState Panel;

// Puts the panels' state back as a fresh run has it.
void ResetPanel();

// The box at absolute screen positions, lit from the upper left; Console.CurrentAttr is
// as it was on entry. Needs right > left and bottom > top, and must not cover the
// bottom-right cell of the screen.
void DrawPanel(int left, int top, int right, int bottom);

void SaveScreen();
void RestoreScreen();
