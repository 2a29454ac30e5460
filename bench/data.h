// The benchmarks' data, generated the same on every machine and never committed: a
// 100 MB file of CR LF lines with a marker near its end (and 1 MB, 10 MB and 1 GB of the
// same), 100 MB of 10-byte lines, a file of one 10 MB line, a 10 MB file with no line end,
// and directories of 10,000 files of which half match "*.ZEL" and of 70,000 long names.
// Each is made only when missing, so repeated runs reuse it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

// The line that the search benchmarks look for; it starts a line, so it lies in the
// first 80 bytes that a line record keeps.
inline constexpr const char* Marker = "ZELMARKER";

struct XorShift {
  uint64_t State = 0x2545F4914F6CDD1DULL;
  uint64_t Next() {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }
};

inline bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

// Lines of 20-200 letters and blanks with some tabs, CR LF ends; the marker starts a
// line within the last 1% of the file.
inline void GenerateLines(const std::string& path, size_t bytes) {
  if (Exists(path)) return;
  std::string temp = path + ".part";
  std::ofstream out(temp, std::ios::binary);
  XorShift random;
  std::string buffer;
  size_t written = 0;
  bool marked = false;
  while (written + buffer.size() < bytes) {
    size_t length = 20 + random.Next() % 181;
    std::string line;
    if (!marked && written + buffer.size() > bytes - bytes / 100) {
      line = std::string(Marker) + " ";
      marked = true;
    }
    for (size_t i = 0; i < length; ++i) {
      uint64_t r = random.Next() % 64;
      line += r == 0 ? '\t' : static_cast<char>(r < 27 ? 'a' + r - 1 : r < 40 ? ' ' : 'A' + r % 26);
    }
    buffer += line + "\r\n";
    if (buffer.size() > (1 << 20)) {
      out << buffer;
      written += buffer.size();
      buffer.clear();
    }
  }
  out << buffer;
  out.close();
  std::rename(temp.c_str(), path.c_str());
}

// bytes (a multiple of 10) of 10-byte lines: 8 letters and CR LF, the most lines a file of
// that size can hold in the usual form.
inline void GenerateShortLines(const std::string& path, size_t bytes) {
  if (Exists(path)) return;
  std::string temp = path + ".part";
  std::ofstream out(temp, std::ios::binary);
  XorShift random;
  std::string buffer;
  for (size_t written = 0; written < bytes; written += 10) {
    for (int i = 0; i < 8; ++i) buffer += static_cast<char>('a' + random.Next() % 26);
    buffer += "\r\n";
    if (buffer.size() >= (1 << 20)) {
      out << buffer;
      buffer.clear();
    }
  }
  out << buffer;
  out.close();
  std::rename(temp.c_str(), path.c_str());
}

// bytes of printable ASCII with no CR or LF; with_end adds one CR LF at the end.
inline void GenerateLong(const std::string& path, size_t bytes, bool with_end) {
  if (Exists(path)) return;
  std::string temp = path + ".part";
  std::ofstream out(temp, std::ios::binary);
  XorShift random;
  std::string data(bytes, ' ');
  for (char& c : data) c = static_cast<char>(32 + random.Next() % 95);
  out << data;
  if (with_end) out << "\r\n";
  out.close();
  std::rename(temp.c_str(), path.c_str());
}

// count empty files, the even ones named *.ZEL and the odd ones *.TXT.
inline void GenerateDirectory(const std::string& path, int count) {
  std::string done = path + ".complete";  // beside it, so the listing holds only the files
  if (Exists(done)) return;
  mkdir(path.c_str(), 0755);
  char name[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "/F%05d.%s", i, i % 2 == 0 ? "ZEL" : "TXT");
    std::ofstream(path + name).put('x');
  }
  std::ofstream(done).put('x');
}

// count empty files chapter-000000.zel, chapter-000001.zel, ...: long names that share
// their start, so the lister shortens every one of them around ~N.
inline void GenerateLongNames(const std::string& path, int count) {
  std::string done = path + ".complete";
  if (Exists(done)) return;
  mkdir(path.c_str(), 0755);
  char name[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "/chapter-%06d.zel", i);
    std::ofstream{path + name};
  }
  std::ofstream(done).put('x');
}

}  // namespace bench
