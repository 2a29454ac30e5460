// The fatal-message facility and its writer of texts with colour codes.
#pragma once

#include <string_view>

// The title line of every fatal message.
inline constexpr std::string_view FatalBanner =
    "|11Z|15E|03L|07-View v2.0 by Vandrel |04[|12q|14k|04]|07";

// Writes text at the cursor; "|" and two characters that read as a number set a colour:
// above 15 the background (number - 16), else the foreground.
void WritePipeText(std::string_view text);

// The banner, then message, name and a closing "'", and the run ends with status 255.
// Nothing is restored.
[[noreturn]] void FatalStop(std::string_view message, std::string_view name);
