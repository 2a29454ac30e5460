// The exit animations. The slant table is filled here; the wipe and the sweep
// themselves come with the lister.
#include "shell/effects.h"

int8_t WaveOffsets[26];

void FillWaveOffsets() {
  for (int k = 1; k <= 25; ++k) WaveOffsets[k] = static_cast<int8_t>(1 - k);
}

void ScrollAwayWipe() {}

void ShineSweep(int, int, int, int, int) {}
