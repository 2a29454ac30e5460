// The pop-ups the viewer and the lister open: the prompts, the "String Not Found!"
// notice, the colour selection and the online help.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/counted.h"

void AskSearchText(Text255& text);
void AskTabSize(uint8_t& size);
void AskFileMask(Text255& mask);
void ShowNotFound();
void ChooseColors(uint8_t& fore, uint8_t& back);
void ShowHelp();

// The tab size a text of the tab prompt gives: a whole number's low 8 bits, which must
// not all be 0 (the viewer divides by the size). False, size untouched, for any other
// text. The two-cell field cannot hold 256 or $100, but the rule does not lean on that.
bool ReadTabSize(std::string_view text, uint8_t& size);

// Line n (1-15) of the help text, 49 characters.
std::string HelpLine(int n);
