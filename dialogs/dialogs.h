// The pop-ups the viewer and the lister open: the prompts, the "String Not Found!"
// notice, the colour selection and the online help.
#pragma once

#include <cstdint>
#include <string>

#include "platform/counted.h"

void AskSearchText(Text255& text);
void AskTabSize(uint8_t& size);
void AskFileMask(Text255& mask);
void ShowNotFound();
void ChooseColors(uint8_t& fore, uint8_t& back);
void ShowHelp();

// Line n (1-15) of the help text, 49 characters.
std::string HelpLine(int n);
