// Test helpers over the emulated PC and the headless front end.
#include "tests/support/screen_text.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/codepages.h"
#include "platform/pc.h"
#include "shell/program.h"

namespace {

// Turns video memory and composed frames into text that tests can compare, and gives tests scratch
// directories and whole program runs on scripted keys. Video memory and a frame's cells both hold
// a character byte followed by an attribute byte, so CellsText reads either with a stride of 2.
// Rows and columns count from 1, and callers keep them in range. RunWith resets the front end
// before it queues keys, then hands control to RunProgram.
std::string CellsText(const uint8_t* chars, int stride) {
  std::string out;
  for (int i = 0; i < 80; ++i) AppendGlyphUtf8(out, chars[i * stride]);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string VideoRowText(int row) {
  return CellsText(&VideoMemory[(row - 1) * 160], 2);
}

std::string VideoRowBytes(int row) {
  std::string out;
  for (int col = 1; col <= 80; ++col) out += static_cast<char>(VideoChar(col, row));
  return out;
}

uint8_t VideoChar(int col, int row) {
  // A row is 80 cells of two bytes: column 3 of row 2 is at 160 + 4 = 164, and its attribute at
  // 165.
  return VideoMemory[(row - 1) * 160 + (col - 1) * 2];
}
uint8_t VideoAttr(int col, int row) {
  return VideoMemory[(row - 1) * 160 + (col - 1) * 2 + 1];
}

std::string FrameRowText(const Frame& frame, int row) {
  return CellsText(&frame.Cells[row - 1][0].Char, 2);
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zeltest.XXXXXX").string();
  // mkdtemp writes the name it chose over the X's, so it gets the string's own buffer.
  char* made = mkdtemp(pattern.data());
  if (made) Path = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A directory without write permission cannot be emptied, so owner rights come back before
  // remove_all. Errors go into ignored, because a destructor must not throw.
  std::filesystem::permissions(Path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(Path, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::string path = Path + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

InDirectory::InDirectory(const std::string& path) {
  Before = std::filesystem::current_path().string();
  std::filesystem::current_path(path);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(Before, ignored);
}

int RunWith(const std::vector<std::string>& words, const std::vector<Key>& keys,
            const RunSettings& settings) {
  HeadlessReset();
  for (const Key& key : keys) {
    if (key.Ascii == 0) {
      ScriptExtended(key.Scan);
    } else {
      ScriptKeys(std::string(1, static_cast<char>(key.Ascii)));
    }
  }
  return RunProgram(ProgramMain, words, settings);
}

void PrintTo(const Key& key, std::ostream* out) {
  if (key.Ascii == 0) {
    *out << "Ext(" << int{key.Scan} << ")";
  } else if (key.Ascii >= 32 && key.Ascii < 127) {
    *out << "Plain('" << static_cast<char>(key.Ascii) << "')";
  } else {
    *out << "Plain(" << int{key.Ascii} << ")";
  }
}
