// The compact cell format of the built-in screens and its decoder. The screens' bytes
// are produced at build time from the editable artwork in art/ by tools/crunch.
#pragma once

#include <cstdint>

// Draws a crunched screen into VideoMemory from byte offset destination (always the
// first cell of a row). length counts source bytes; 0 draws nothing.
void Uncrunch(const uint8_t* source, uint32_t destination, uint16_t length);

// The four built-in screens, generated from art/.
extern const uint8_t ExitScreen[];
extern const uint16_t ExitScreenLength;
extern const uint8_t ListerScreen[];
extern const uint16_t ListerScreenLength;
extern const uint8_t StatusBar[];
extern const uint16_t StatusBarLength;
extern const uint8_t InfoScreen[];
extern const uint16_t InfoScreenLength;
