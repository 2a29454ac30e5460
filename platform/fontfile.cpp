// Reading a console font file, compressed or not. Apart from the parsing, so that a
// front end that carries its font in memory (the web page) needs no zlib.
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/font.h"

bool LoadFont(const std::string& path, Font& font, int& missing, std::string& error) {
  // gzread reads a file that is not compressed as it is.
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) {
    error = errno ? std::strerror(errno) : "it cannot be opened";
    return false;
  }
  std::string bytes;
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
  return ParseFont(bytes, font, missing, error);
}
