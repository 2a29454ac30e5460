// The two animations that end a run: the lister's screen closing towards its middle
// row, and the bright line that sweeps once across the exit screen.
#pragma once

#include <cstdint>

// The effects' state, as a fresh run has it: the sweep's column offset of each row,
// entries 1-25, filled at start-up.
struct EffectsState {
  int8_t WaveOffsets[26] = {};
};
extern EffectsState Effects;

// Puts the effects' state back as a fresh run has it.
void ResetEffects();

void FillWaveOffsets();
void ScrollAwayWipe();
void ShineSweep(int left, int top, int right, int bottom, int colour);
