// The build tools' reading of an input file whole.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The bytes of the file at path in bytes; false when it cannot be read.
inline bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = buffer.str();
  return !in.bad();
}
