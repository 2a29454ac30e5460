// Reading a console font file, compressed or not. Apart from the parsing, so that a
// front end that carries its font in memory (the web page) needs no zlib.
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/font.h"

bool ReadFontFile(const std::string& path, std::string& bytes, std::string& error) {
  // gzread reads a file that is not compressed as it is.
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    error = errno ? std::strerror(errno) : "it cannot be opened";
    return false;
  }
  bytes.clear();
  char chunk[16384];
  int got;
  // A console font is a few kilobytes; a file far larger is not one.
  while ((got = gzread(file, chunk, sizeof chunk)) > 0 && bytes.size() < (4u << 20)) {
    bytes.append(chunk, static_cast<size_t>(got));
  }
  bool failed = got < 0;
  gzclose(file);
  if (failed) {
    error = "it cannot be read";
    return false;
  }
  return true;
}

bool LoadFont(const std::string& path, Font& font, int& missing, std::string& error) {
  std::string bytes;
  return ReadFontFile(path, bytes, error) && ParseFont(bytes, font, missing, error);
}

bool LoadRunFont(const char* setting, Font& font, int& missing, std::string& error,
                 std::string& path) {
  if (setting && *setting) {
    path = setting;
    return LoadFont(path, font, missing, error);
  }
  PageFont own = PageFontOf(RunPage->Number);
  path = std::string(ConsoleFontDir) + own.File;
  std::string bytes, fill;
  if (!ReadFontFile(path, bytes, error)) return false;
  if (own.Fill) {
    std::string fill_path = std::string(ConsoleFontDir) + own.Fill;
    if (!ReadFontFile(fill_path, fill, error)) {
      path = fill_path;
      return false;
    }
  }
  return ParsePageFont(bytes, own.InOrder, fill, *RunPage->Page, font, missing, error);
}
