// The notice for a terminal too small for the screen, wrapped to the terminal's width.
#include "frontends/term/notice.h"

#include <string_view>

namespace {

// Characters, not bytes: the notice holds a multiplication sign.
int CharsOf(std::string_view text) {
  int n = 0;
  for (char c : text) n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return n;
}

// The byte length of the first n characters of text.
size_t BytesOfChars(std::string_view text, int n) {
  size_t i = 0;
  for (int count = 0; i < text.size() && count < n; ++count) {
    ++i;
    while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

void Wrap(std::string_view text, int width, std::vector<std::string>& lines) {
  std::string line;
  while (!text.empty()) {
    size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    while (CharsOf(word) > width) {  // a word wider than the terminal, cut
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      size_t cut = BytesOfChars(word, width);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    if (word.empty()) continue;
    if (!line.empty() && CharsOf(line) + 1 + CharsOf(word) > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> NoticeLines(int cols, int rows) {
  // The last column is left alone, so that no terminal wraps a full line by itself.
  int width = cols > 1 ? cols - 1 : 1;
  std::vector<std::string> lines;
  Wrap("zelview needs a terminal of at least 80×25 characters;", width, lines);
  Wrap("this one has " + std::to_string(cols) + "×" + std::to_string(rows) +
           ". Enlarge it to go on.",
       width, lines);
  if (rows >= 0 && lines.size() > static_cast<size_t>(rows))
    lines.resize(static_cast<size_t>(rows));
  return lines;
}
