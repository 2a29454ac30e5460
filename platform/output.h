// The process's standard output and standard error, for what a command says without
// taking the display (the usage, the verdict of --check-art). A run's own texts reach
// them through the front end, once it has given the display back.
#pragma once

#include <string_view>

// Each writes text whole; false when it could not be (a full disk, a closed pipe).
bool WriteStdout(std::string_view text);
bool WriteStderr(std::string_view text);
