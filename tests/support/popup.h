// Test helpers for pop-ups: a fresh full screen to open them over, and a call that runs
// one with scripted keys.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pc.h"
#include "tests/support/screen_text.h"

// Resets the PC, takes the screen, and fills it with a pattern of every character and
// attribute, so that a pop-up that leaves a trace shows it.
void PatternScreen();

// Queues keys, then runs body; a body that still waits when the keys run out ends with
// KeysRanOut, which this reports as false.
bool RunKeys(const std::vector<Key>& keys, const std::function<void()>& body);

// The 4000 bytes of the visible screen.
std::vector<uint8_t> ScreenBytes();
