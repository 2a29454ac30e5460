// The exit animations, both straight on video memory: the wipe is paced by pauses, the
// sweep by the display's retrace, one frame a step.
#include "shell/effects.h"

#include <cstring>

#include "platform/pc.h"
#include "screen/console.h"

EffectsState Effects;

namespace {

uint8_t* AttrAt(int col, int row) {
  return &VideoMemory[CellOffset(col, row) + 1];
}

}  // namespace

void ResetEffects() {
  Effects = {};
}

void FillWaveOffsets() {
  for (int k = 1; k <= 25; ++k) Effects.WaveOffsets[k] = static_cast<int8_t>(1 - k);
}

// The upper half slides down and the lower half up, each vanishing at row 13, while
// blank rows come in at the top and the bottom.
void ScrollAwayWipe() {
  SetForeground(7);
  SetBackground(0);
  for (int step = 0; step < 12; ++step) {
    std::memmove(VideoMemory + RowBytes, VideoMemory, 12 * RowBytes);
    std::memmove(VideoMemory + 12 * RowBytes, VideoMemory + 13 * RowBytes, 12 * RowBytes);
    for (int col = 0; col < 80; ++col) {
      for (int row : {1, 25}) {
        VideoMemory[CellOffset(col + 1, row)] = 32;
        VideoMemory[CellOffset(col + 1, row) + 1] = Console.CurrentAttr;
      }
    }
    Pause(25);
  }
}

void ShineSweep(int left, int top, int right, int bottom, int colour) {
  uint8_t saved[26] = {};
  for (int x = left; x <= right + bottom - top; ++x) {
    for (int y = top; y <= bottom; ++y) {
      int c = x + Effects.WaveOffsets[y - top + 1];
      if (c < left || c > right) continue;
      uint8_t* attr = AttrAt(c, y);
      saved[y] = *attr;
      *attr = static_cast<uint8_t>((saved[y] & 0xF0) + colour);
    }
    WaitDisplayActive();
    WaitRetraceStart();
    for (int y = top; y <= bottom; ++y) {
      int c = x + Effects.WaveOffsets[y - top + 1];
      if (c < left || c > right) continue;
      *AttrAt(c, y) = saved[y];
    }
  }
}
