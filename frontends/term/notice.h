// The notice a terminal smaller than the screen shows instead of the picture.
#pragma once

#include <string>
#include <vector>

// The notice for a terminal of cols x rows, as the lines to show from the top: its two
// sentences, each wrapped at blanks to fit cols - 1 columns (a word longer than that is
// cut), so nothing of it is lost at any width; at most rows lines.
std::vector<std::string> NoticeLines(int cols, int rows);
