// The answers to `zelview --help`, `-h` and `--version`.
#pragma once

#include <string>
#include <vector>

// The text to print, with status 0, when the words are one of those three and no file
// of that name exists (a real file of that name is viewed, as any other word would be);
// empty otherwise.
std::string UsageAnswer(const std::vector<std::string>& words);
