// The pop-ups. Until they are built each one returns at once and changes nothing, so
// the keys that open them do nothing visible.
#include "dialogs/dialogs.h"

void AskSearchText(Text255&) {}
void AskTabSize(uint8_t&) {}
void AskFileMask(Text255&) {}
void ShowNotFound() {}
void ChooseColors(uint8_t&, uint8_t&) {}
void ShowHelp() {}
