// The two animations that end a run: the lister's screen closing towards its middle
// row, and the bright line that sweeps once across the exit screen.
#pragma once

#include <cstdint>

extern int8_t WaveOffsets[26];  // entries 1-25

void FillWaveOffsets();
void ScrollAwayWipe();
void ShineSweep(int left, int top, int right, int bottom, int colour);
