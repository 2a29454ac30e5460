// The bodies of the fuzz targets: the loader, the screen decoder, the terminal's key
// decoder and the whole program on the headless front end.
#include "tests/fuzz/targets.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "frontends/headless/headless.h"
#include "frontends/term/keys.h"
#include "lister/lister.h"
#include "platform/codepages.h"
#include "platform/cp437.h"
#include "platform/dirsearch.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/heap.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "platform/utf8.h"
#include "screen/art.h"
#include "screen/console.h"
#include "screen/crunched.h"
#include "shell/program.h"
#include "viewer/lines.h"
#include "viewer/viewer.h"

std::string FindingContext;

namespace {

[[noreturn]] void Finding(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: %s%s%s\n", target, what.c_str(), FindingContext.empty() ? "" : ", in ",
               FindingContext.c_str());
  std::abort();
}

void Check(bool holds, const char* target, const std::string& what) {
  if (!holds) Finding(target, what);
}

// ---- UTF-8, read the table's way ----------------------------------------------------

// The well-formed UTF-8 byte sequences as the Unicode standard tabulates them: a lead
// range, then the range of each byte that must follow it.
struct Utf8Form {
  uint8_t Lead[2];
  uint8_t Next[3][2];
  size_t Count;  // bytes after the lead
};
constexpr Utf8Form Utf8Forms[] = {
    {{0x00, 0x7F}, {}, 0},
    {{0xC2, 0xDF}, {{0x80, 0xBF}}, 1},
    {{0xE0, 0xE0}, {{0xA0, 0xBF}, {0x80, 0xBF}}, 2},
    {{0xE1, 0xEC}, {{0x80, 0xBF}, {0x80, 0xBF}}, 2},
    {{0xED, 0xED}, {{0x80, 0x9F}, {0x80, 0xBF}}, 2},
    {{0xEE, 0xEF}, {{0x80, 0xBF}, {0x80, 0xBF}}, 2},
    {{0xF0, 0xF0}, {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}, 3},
    {{0xF1, 0xF3}, {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}, 3},
    {{0xF4, 0xF4}, {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}, 3},
};

// The length of the well-formed character at text[i], its code point in u; 0 when the
// byte begins none.
size_t CharacterAt(std::string_view text, size_t i, char32_t& u) {
  auto lead = static_cast<uint8_t>(text[i]);
  for (const Utf8Form& form : Utf8Forms) {
    if (lead < form.Lead[0] || lead > form.Lead[1]) continue;
    if (i + form.Count >= text.size()) return 0;
    u = form.Count == 0 ? lead : lead & (0x3F >> form.Count);
    for (size_t k = 0; k < form.Count; ++k) {
      auto b = static_cast<uint8_t>(text[i + 1 + k]);
      if (b < form.Next[k][0] || b > form.Next[k][1]) return 0;
      u = u << 6 | (b & 0x3F);
    }
    return form.Count + 1;
  }
  return 0;
}

// May a message hold text: well-formed UTF-8 and no control character in it (C0, DEL,
// C1)?
bool SafeMessage(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t u = 0;
    size_t n = CharacterAt(text, i, u);
    if (n == 0 || u < 32 || (u >= 127 && u <= 0x9F)) return false;
    i += n;
  }
  return true;
}

// ---- The loader --------------------------------------------------------------------

// Small enough that a few thousand short lines run out of it, so the fuzzer reaches
// "Insufficient memory to load" as well as whole loads.
constexpr size_t LoaderCapBytes = 256 << 10;

// The lines of data by the loader's rules, read the plain way, one byte at a time: a
// CR, CR LF or a lone LF ends a line, byte 26 ends the file, a line keeps its first
// keep bytes (80 as the loader keeps them), and there is always at least one line.
std::vector<std::string> ExpectedLines(std::string_view data, size_t keep = 80) {
  std::vector<std::string> lines;
  size_t pos = 0;
  do {
    std::string line;
    while (pos < data.size() && data[pos] != 13 && data[pos] != 10 && data[pos] != 26) {
      if (line.size() < keep) line += data[pos];
      ++pos;
    }
    if (pos < data.size() && data[pos] == 13) {
      ++pos;
      if (pos < data.size() && data[pos] == 10) ++pos;
    } else if (pos < data.size() && data[pos] == 10) {
      ++pos;
    }
    lines.push_back(std::move(line));
  } while (pos < data.size() && data[pos] != 26);
  return lines;
}

// The same lines decoded from UTF-8 the plain way, one line at a time: a leading
// byte-order mark dropped; each character as its code page 437 glyph, "?" for one that
// has none or whose glyph byte the console acts on (7, 8, 9, 10, 13); a lead byte with
// the continuation bytes that fit it, short of a character, one "?"; 80 glyphs kept.
std::vector<std::string> ExpectedDecodedLines(std::string_view data) {
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  std::vector<std::string> lines = ExpectedLines(data, SIZE_MAX);
  for (std::string& line : lines) {
    std::string shown;
    for (size_t i = 0; i < line.size() && shown.size() < 80;) {
      auto b = static_cast<uint8_t>(line[i]);
      int n = b >= 0xC2 && b <= 0xDF   ? 1
              : b >= 0xE0 && b <= 0xEF ? 2
              : b >= 0xF0 && b <= 0xF4 ? 3
                                       : 0;
      if (b < 0x80 || n == 0) {
        shown += b < 0x80 ? static_cast<char>(b) : '?';
        ++i;
        continue;
      }
      uint8_t low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
      uint8_t high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
      char32_t u = b & (0x3F >> n);
      int k = 1;
      for (; k <= n && i + k < line.size(); ++k) {
        auto c = static_cast<uint8_t>(line[i + k]);
        if (c < low || c > high) break;
        u = u << 6 | (c & 0x3F);
        low = 0x80;
        high = 0xBF;
      }
      i += k;
      int glyph = k > n ? UnicodeToCp437(u) : -1;
      bool acted = glyph == 7 || glyph == 8 || glyph == 9 || glyph == 10 || glyph == 13;
      shown += glyph < 0 || acted ? '?' : static_cast<char>(glyph);
    }
    line = std::move(shown);
  }
  return lines;
}

// The file a target reads: an anonymous memory file, named through /proc.
struct MemoryFile {
  int Fd = -1;
  std::string Name;
};

MemoryFile MakeMemoryFile(const uint8_t* data, size_t size) {
  MemoryFile file;
  file.Fd = memfd_create("zelfuzz", 0);
  if (file.Fd < 0) Finding("loader", "memfd_create failed");
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(file.Fd, data + done, size - done);
    if (n <= 0) Finding("loader", "cannot write the memory file");
    done += static_cast<size_t>(n);
  }
  file.Name = "/proc/self/fd/" + std::to_string(file.Fd);
  return file;
}

// Checks the store's lines against the lines expected; decoded, byte 26 is the glyph of
// an arrow, not the end of the file.
void CheckLines(const std::vector<std::string>& expected, bool decoded, const char* how) {
  const LineNode* prev = nullptr;
  uint32_t number = 0;
  for (const LineNode* node = LinesHead; node; node = NextLine(node)) {
    ++number;
    std::string at = std::string(how) + ", line " + std::to_string(number);
    Check(LineNumber(node) == number, "loader", "line numbers are not 1..n, " + at);
    Check(PrevLine(node) == prev, "loader", "the line before does not mirror the next, " + at);
    std::string_view text = LineText(node);
    Check(text.size() <= 80, "loader", "a line longer than 80, " + at);
    std::string_view stops =
        decoded ? std::string_view("\r\n", 2) : std::string_view("\x1A\r\n", 3);
    Check(text.find_first_of(stops) == std::string_view::npos, "loader",
          "byte 26, CR or LF in the text, " + at);
    Check(number <= expected.size() && text == expected[number - 1], "loader",
          "differs from the plain reading, " + at);
    prev = node;
  }
  Check(prev == LinesTail, "loader", std::string("the last line is not the store's last, ") + how);
  Check(number == expected.size(), "loader",
        std::to_string(number) + " lines, the plain reading has " +
            std::to_string(expected.size()) + ", " + how);
}

// ---- The key decoder ---------------------------------------------------------------

// Strings as a terminal description names them, some of them longer than the forms the
// decoder knows by grammar, and one that is a prefix of another.
std::vector<KeyString> SampleKeyStrings() {
  return {
      {"\x1b[11~", KeyEvent{0, ScanF1, false}},
      {"\x1bOP", KeyEvent{0, ScanF1, false}},
      {"\x1b[1;2P", KeyEvent{0, ScanF1 + 1, false}},
      {"\x1b[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[A", KeyEvent{0, ScanUp, false}},
      {"\x1b[4h", KeyEvent{0, ScanIns, false}},
      {"\x1b[4", KeyEvent{0, ScanEnd, false}},
  };
}

size_t LongestSampleString() {
  size_t longest = 0;
  for (const KeyString& s : SampleKeyStrings()) longest = std::max(longest, s.Text.size());
  return longest;
}

// The scan codes a decoded extended key may carry: the cursor and function keys,
// Shift-Tab, Ctrl-@, and the Alt codes of letters and digits.
bool KnownScan(uint8_t scan) {
  if (scan == 3 || scan == ScanShiftTab) return true;
  if (scan >= ScanF1 && scan <= ScanF1 + 9) return true;
  if (scan >= ScanHome && scan <= ScanDel && scan != 74 && scan != 76 && scan != 78) {
    return true;
  }
  if (scan == ScanF11 || scan == ScanF12) return true;
  for (int ch = 0; ch < 256; ++ch) {
    if (AltScan(static_cast<uint8_t>(ch)) == scan) return true;
  }
  return false;
}

void CheckKey(const DecodedKey& d) {
  const KeyEvent& k = d.Key;
  if (k.Break) {
    Check(k.Ascii == 0 && k.Scan == 0 && !d.Suspend, "keys", "a Break that carries a key");
    return;
  }
  if (d.Suspend) {
    Check(k.Ascii == 26 && k.Scan == 0, "keys", "a Suspend that is not Ctrl-Z");
    return;
  }
  if (k.Ascii == 0) {
    Check(KnownScan(k.Scan), "keys", "extended key with scan " + std::to_string(k.Scan));
  } else {
    Check(k.Scan == 0, "keys", "a plain key with a scan code");
  }
}

void CheckDecoder(const KeyDecoder& decoder, size_t bound) {
  Check(decoder.Pending.size() <= bound, "keys",
        std::to_string(decoder.Pending.size()) + " bytes pending");
  Check((KeyWaitEnd(decoder) == Forever) == decoder.Pending.empty(), "keys",
        "the wait's end disagrees with the pending bytes");
}

// ---- The whole program -------------------------------------------------------------

// A key script is cut here: enough for every screen and dialog, and a run's frames
// (each one kept by the headless front end) stay a few megabytes.
constexpr size_t ProgramKeysMax = 600;

bool FixtureReady = false;
int RealRoot = -1;     // the process's own root directory
int FixtureRoot = -1;  // the root of every run

// Each run has the fixture as its root, and only the run: libFuzzer's corpus, its
// artifacts and the sanitizers' own reading of /proc keep the real root.
void EnterFixture() {
  if (fchdir(FixtureRoot) != 0 || chroot(".") != 0 || chdir("/") != 0) {
    Finding("program", "cannot enter the fixture");
  }
}

void LeaveFixture(int cwd) {
  if (fchdir(RealRoot) != 0 || chroot(".") != 0 || fchdir(cwd) != 0) {
    Finding("program", "cannot leave the fixture");
  }
}

void WriteFile(const std::string& path, std::string_view bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Finding("program", "cannot write " + path);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void ScriptFromBytes(const uint8_t* data, size_t size) {
  size = std::min(size, ProgramKeysMax);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == ScriptExtendedByte && i + 1 < size) {
      ScriptExtended(data[++i]);
    } else if (data[i] == ScriptBreakByte) {
      ScriptBreak();
    } else {
      ScriptKeys(std::string_view(reinterpret_cast<const char*>(data + i), 1));
    }
  }
}

void CheckRun(int status, const char* mode) {
  std::string where = std::string(mode) + ": ";
  Check(status == 0 || status == 255 || status == KeysRanOut, "program",
        where + "exit status " + std::to_string(status) + " (report: " + Headless.Stdout + ")");
  Check(Headless.Closed, "program", where + "the display was not given back");
  Check(Headless.Stderr.empty(), "program",
        where + "the fixture's screens refused: " + Headless.Stderr);
  Check(TabSize >= 1, "program", where + "tab width 0");
  if (status == KeysRanOut || status == 0) {
    // Both modes take the screen before they wait for a key.
    Check(Bios.TakenOver && Headless.Opened, "program", where + "ended without the screen");
    Check(Headless.HaveLast, "program", where + "no last picture");
    Check(!Headless.Frames.empty(), "program", where + "no picture was ever presented");
  }
  if (status == 0) {
    Check(Headless.Last.CursorVisible, "program", where + "left with the cursor hidden");
  }
  Check(HeapUsed() <= 8 << 20, "program", where + "heap above its cap");
}

void RunOnce(const std::vector<std::string>& words, const uint8_t* data, size_t size,
             const char* mode) {
  // A small cap, so that no run eats memory; and no file written at the end.
  const RunSettings settings = RunSettingsFrom("8M", nullptr);
  int cwd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cwd < 0) Finding("program", "cannot open the current directory");
  EnterFixture();
  HeadlessReset();
  ScriptFromBytes(data, size);
  int status = RunProgram(ProgramMain, words, settings);
  CheckRun(status, mode);
  LeaveFixture(cwd);
  close(cwd);
}

}  // namespace

int FuzzLoader(const uint8_t* data, size_t size) {
  // The first byte picks in how many parts the store reads the file, 1 to 8; the second
  // the reader's block, 1 to 255 bytes or (0) its usual size, so that short inputs cross
  // part edges and block edges everywhere. The rest is the file, read so and in one pass,
  // as a pipe is read, and both must give the plain reading's lines.
  if (size < 2) return 0;
  const int parts = data[0] % 8 + 1;
  const size_t usualBlock = TextBlockBytes;
  if (data[1] != 0) TextBlockBytes = data[1];
  data += 2;
  size -= 2;
  MemoryFile file = MakeMemoryFile(data, size);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Read byte for byte, then decoded as UTF-8 whatever the bytes are.
  for (bool decoded : {false, true}) {
    std::vector<std::string> expected =
        decoded ? ExpectedDecodedLines(bytes) : ExpectedLines(bytes);
    const size_t lines = expected.size();
    for (int way : {parts, -1}) {
      CurrentRun = RunSettingsFrom(nullptr, nullptr, decoded ? "utf-8" : "cp437");
      CurrentRun.LoaderParts = way;
      const std::string how =
          (way < 0 ? std::string("in one pass") : std::to_string(way) + " parts") +
          (decoded ? ", decoded" : "");
      HeadlessReset();
      ResetPc();
      ConsoleStart();
      HeapStart(LoaderCapBytes);
      LineNode* head = nullptr;
      try {
        LoadTextFile(file.Name, head);
        Check(lines * LineRecordBytes <= LoaderCapBytes, "loader",
              "loaded " + std::to_string(lines) + " lines, more than fit, " + how);
        Check(head == LinesHead, "loader", "the head is not the store's first line, " + how);
        CheckLines(expected, decoded, how.c_str());
      } catch (const ProgramEnd& end) {
        // The only way a load of a readable file ends early is the memory running out,
        // and then exactly when one more record does not fit.
        Check(end.Status == 255, "loader",
              "the load ended with status " + std::to_string(end.Status) + ", " + how);
        Check(lines * LineRecordBytes > LoaderCapBytes, "loader",
              "out of memory with " + std::to_string(lines) + " lines, " + how);
        Check(Headless.Teletype.find("Insufficient memory to load : '") != std::string::npos,
              "loader", "ended without its message, " + how);
      }
      ReleaseFiles();
    }
  }
  CurrentRun = RunSettings{};
  TextBlockBytes = usualBlock;
  close(file.Fd);
  return 0;
}

int FuzzUncrunch(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint32_t destination = uint32_t{data[0]} * 160;
  size_t length = std::min<size_t>(data[1] | data[2] << 8, size - 3);
  // A buffer of exactly the given length, so that a read past it is caught.
  std::vector<uint8_t> source(data + 3, data + 3 + length);
  ResetPc();
  Uncrunch(source.data(), destination, static_cast<uint16_t>(length));
  return 0;
}

int FuzzFont(const uint8_t* data, size_t size) {
  Font font;
  std::memset(font.Glyphs, 0x5A, sizeof font.Glyphs);
  int missing = -1;
  std::string error;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!ParseFont(bytes, font, missing, error)) {
    if (error.empty()) Finding("font", "a refused font gave no reason");
    for (const auto& glyph : font.Glyphs) {
      for (uint8_t row : glyph) {
        if (row != 0x5A) Finding("font", "a refused font changed the glyphs");
      }
    }
    return 0;
  }
  if (missing < 0 || missing > 254)
    Finding("font", "missing glyph count out of range: " + std::to_string(missing));
  return 0;
}

int FuzzKeyDecoder(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  if (size > 0 && data[0] & 1) decoder.Strings = SampleKeyStrings();
  size_t bound = std::max<size_t>(33, LongestSampleString());
  int64_t now_us = 1000000;
  size_t i = size > 0 ? 1 : 0;
  DecodedKey key;
  while (i < size) {
    uint8_t lead = data[i++];
    size_t length = std::min<size_t>((lead & 0x0F) + 1, size - i);
    now_us += (lead >> 4) * 5000;  // 0 to 75 ms, either side of the Esc wait
    if (lead >> 4 == 15) {
      KeyTimeout(decoder, now_us);
    } else {
      FeedKeys(decoder, std::string_view(reinterpret_cast<const char*>(data + i), length), now_us);
    }
    i += length;
    CheckDecoder(decoder, bound);
    while (TakeKey(decoder, key)) CheckKey(key);
  }
  // Once the wait has run out nothing may stay pending.
  KeyTimeout(decoder, KeyWaitEnd(decoder) == Forever ? now_us : KeyWaitEnd(decoder));
  Check(decoder.Pending.empty(), "keys", "bytes still pending after the wait");
  while (TakeKey(decoder, key)) CheckKey(key);
  return 0;
}

int FuzzArt(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ArtScreen> arts;
  std::string error;
  bool read = ReadArt(text, arts, error);
  Check(read == error.empty(), "art", "the reader's result and its reason disagree");
  MemoryFile file = MakeMemoryFile(data, size);
  std::vector<PackScreen> screens;
  std::string packError;
  bool taken = ReadPackArt(file.Name, screens, packError);
  close(file.Fd);
  Check(!taken || read, "art", "a pack file taken that the reader refuses");
  for (const std::string* e : {&error, &packError}) {
    Check(e->find('\n') == std::string::npos, "art", "a reason of more than one line: " + *e);
    // A reason may quote the file's characters, but never a byte that is not UTF-8 nor
    // a control character.
    Check(SafeMessage(*e), "art", "a reason unsafe on a terminal: " + MessageText(*e));
  }
  for (const ArtScreen& art : arts) {
    Check(art.Rows.size() == art.RowLines.size(), "art", "rows and their lines differ");
    for (const auto& row : art.Rows) Check(row.size() <= 80, "art", "a row wider than 80");
    // What the reader read is what the encoding draws, where the format allows it.
    if (art.Top + static_cast<int>(art.Rows.size()) > 400) continue;
    std::vector<uint8_t> bytes = CrunchArt(art);
    ResetPc();
    std::memset(VideoMemory, 0, VideoBytes);
    Uncrunch(bytes.data(), static_cast<uint32_t>((art.Top - 1) * 160),
             static_cast<uint16_t>(bytes.size()));
    for (size_t r = 0; r < art.Rows.size(); ++r) {
      const uint8_t* cells = VideoMemory + (art.Top - 1 + static_cast<int>(r)) * 160;
      for (size_t c = 0; c < 80; ++c) {
        Cell want = c < art.Rows[r].size() ? art.Rows[r][c] : Cell{0, 0};
        Check(cells[c * 2] == want.Char && cells[c * 2 + 1] == want.Attr, "art",
              "a cell decoded otherwise than read in " + art.Name);
      }
    }
  }
  if (!taken) {
    Check(screens.empty(), "art", "a refused file left screens");
    return 0;
  }
  for (const PackScreen& screen : screens) {
    Check(screen.Bytes.size() <= 65535, "art", "a screen beyond a 16-bit length");
    ResetPc();
    std::memset(VideoMemory, 0, VideoBytes);
    Uncrunch(screen.Bytes.data(), static_cast<uint32_t>((screen.Place->First - 1) * 160),
             static_cast<uint16_t>(screen.Bytes.size()));
    for (int row = 1; row <= 116; ++row) {
      if (row >= screen.Place->First && row <= screen.Place->Last) continue;
      for (int b = 0; b < 160; ++b) {
        Check(VideoMemory[(row - 1) * 160 + b] == 0, "art",
              std::string(screen.Place->Name) + " wrote row " + std::to_string(row));
      }
    }
  }
  return 0;
}

// ---- Names and messages -------------------------------------------------------------

// A name's code page 437 glyphs the plain way: each well-formed character as its byte,
// "?" for one with none or whose byte is a control byte, and for each byte that begins
// no character; exact when no "?" stands for anything.
std::string ExpectedGlyphs(std::string_view name, bool& exact) {
  std::string out;
  exact = true;
  for (size_t i = 0; i < name.size();) {
    char32_t u = 0;
    size_t n = CharacterAt(name, i, u);
    int b = n == 0 ? -1 : UnicodeToCp437(u);
    if (b < 32) {
      out += '?';
      exact = false;
    } else {
      out += static_cast<char>(b);
    }
    i += n == 0 ? 1 : n;
  }
  return out;
}

// A name against an 8.3 mask the way DOS compared them: each part (split at the last
// dot; "." and ".." have none) padded to the same width, "*" turned into
// "?" to the end, and then position by position, "?" matching anything, letters a-z
// without regard to case. A name beyond ASCII is compared as the lister shows it, one
// glyph a character (a byte that is no character is one "?").
bool ExpectedMatch(std::string_view mask, std::string_view name) {
  std::string glyphs;
  if (std::any_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) {
    Utf8ToGlyphs(name, glyphs);
    name = glyphs;
  }
  auto split = [](std::string_view s, bool isName, std::string_view& base, std::string_view& ext) {
    size_t dot = s.rfind('.');
    if ((isName && (s == "." || s == "..")) || dot == std::string_view::npos) {
      base = s;
      ext = {};
    } else {
      base = s.substr(0, dot);
      ext = s.substr(dot + 1);
    }
  };
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  auto part = [&](std::string_view m, std::string_view p) {
    size_t width = std::max(m.size(), p.size());
    std::string pm(m), pp(p);
    pm.resize(width, '\0');  // no name or mask holds a NUL
    pp.resize(width, '\0');
    if (size_t star = pm.find('*'); star != std::string::npos) {
      std::fill(pm.begin() + static_cast<long>(star), pm.end(), '?');
    }
    for (size_t i = 0; i < width; ++i) {
      if (pm[i] != '?' && fold(pm[i]) != fold(pp[i])) return false;
    }
    return true;
  };
  std::string_view mb, me, nb, ne;
  split(mask, false, mb, me);
  split(name, true, nb, ne);
  return part(mb, nb) && part(me, ne);
}

int FuzzNames(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Everything through the safe form of messages: safe, and unchanged when it was.
  std::string message = MessageText(bytes);
  Check(SafeMessage(message), "names", "MessageText left a control or a stray byte");
  Check(!SafeMessage(bytes) || message == bytes, "names", "MessageText changed a safe text");

  // The pieces between NULs and slashes, which no file name holds: a mask, then names.
  std::vector<std::string_view> pieces;
  for (size_t start = 0, end; start <= bytes.size(); start = end + 1) {
    end = bytes.find_first_of(std::string_view("\0/", 2), start);
    if (end == std::string_view::npos) end = bytes.size();
    pieces.push_back(bytes.substr(start, end - start));
  }
  std::string_view mask = pieces[0];
  ShownNames names;
  std::set<std::string> shownSoFar;
  for (size_t k = 1; k < pieces.size(); ++k) {
    std::string_view real = pieces[k];
    if (real.empty()) continue;
    std::string context = "name " + MessageText(real);
    Check(WildcardMatch(mask, real) == ExpectedMatch(mask, real), "names",
          context + " against mask " + MessageText(mask) + ": matched otherwise");

    bool exact = false;
    std::string glyphs = ExpectedGlyphs(real, exact);
    std::string converted;
    Check(Utf8ToCp437(real, converted) == exact && converted == glyphs, "names",
          context + ": glyphs otherwise than the plain reading");
    bool fits = exact && glyphs.size() <= 12 && !shownSoFar.contains(glyphs);
    std::string shown = ShownName(real, names);
    Check(shown.size() <= 12, "names", context + ": shown in more than 12 bytes");
    for (char c : shown) {
      Check(static_cast<uint8_t>(c) >= 32, "names", context + ": a control byte shown");
    }
    std::string drawn;
    for (char c : shown) AppendCp437Utf8(drawn, static_cast<uint8_t>(c));
    Check(SafeMessage(drawn), "names", context + ": drawn with a control character");
    Check(shownSoFar.insert(shown).second, "names", context + ": shown like an earlier one");
    if (fits) {
      Check(shown == glyphs, "names", context + ": shortened though it fits");
      continue;
    }
    // Otherwise shortened: the start of the glyphs, "~N", and an extension of at most
    // three characters kept.
    std::string ext;
    if (size_t dot = glyphs.rfind('.');
        dot != std::string::npos && dot > 0 && glyphs.size() - dot - 1 <= 3) {
      ext = glyphs.substr(dot);
      glyphs.resize(dot);
    }
    bool form = shown.ends_with(ext);
    std::string head = shown.substr(0, form ? shown.size() - ext.size() : 0);
    size_t tilde = head.rfind('~');
    form = form && tilde != std::string::npos && tilde + 1 < head.size();
    for (size_t i = tilde + 1; form && i < head.size(); ++i) {
      form = head[i] >= '0' && head[i] <= '9';
    }
    Check(form && glyphs.starts_with(head.substr(0, tilde)) &&
              (tilde == glyphs.size() || shown.size() == 12),
          "names", context + ": shortened otherwise than around ~N: " + MessageText(shown));
  }

  // What a failed operation on a name says: the report, then the name in its safe form.
  for (size_t k = 1; k < pieces.size() && k < 4; ++k) {
    if (pieces[k].empty()) continue;
    try {
      RunError(2, SiteOpenText, pieces[k], ENOENT);
    } catch (const ProgramEnd& end) {
      Check(end.Detail.ends_with("\n") &&
                SafeMessage(std::string_view(end.Detail).substr(0, end.Detail.size() - 1)),
            "names", "a run-time failure's line is unsafe: " + MessageText(end.Detail));
    }
  }
  return 0;
}

int FuzzProgram(const uint8_t* data, size_t size) {
  if (!FixtureReady) return 0;
  RunOnce({}, data, size, "lister");
  RunOnce({"A.ZEL"}, data, size, "viewer");
  return 0;
}

void WriteProgramFixture(const std::string& dir) {
  std::string a;
  for (int i = 1; i <= 60; ++i) {
    a += "Line " + std::to_string(i) + "\tof the first story\t\ttabbed";
    if (i % 7 == 0) a += std::string(120, static_cast<char>('a' + i % 26));
    if (i % 11 == 0) a += "\tmarker Zel\t";
    a += i % 3 == 0 ? "\n" : "\r\n";
  }
  a += "\x1A after the end";
  WriteFile(dir + "/A.ZEL", a);
  WriteFile(dir + "/B.ZEL", "Second story.\r\n\r\nShort.\r\n");
  WriteFile(dir + "/ZELINFO.ZEL", "A real file of the built-in entry's name.\r\n");
  WriteFile(dir + "/notes.txt", "Not a pack file.\n");
  // The pack's own lister and information page, so that every run draws with them.
  WriteFile(dir + "/ZELVIEW.ART",
            "screen ListerScreen\ntop 1\n[glyphs]\n01|╔═ fixture ═╗\n[fore]\n01|3333333333333\n"
            "[back]\n01|1111111111111\nscreen InfoScreen\ntop 3\n[glyphs]\n03|▲ page ▼\n"
            "[fore]\n03|EEEEEEEE\n[back]\n03|99999999\n");
  mkdir((dir + "/SUB.ZEL").c_str(), 0755);
  WriteFile(dir + "/SUB.ZEL/C.ZEL", "Inside the subdirectory.\r\n\tTabbed.\r\n");
  WriteFile(dir + "/SUB.ZEL/the-long-story.zel", std::string(200, 'x') + "\r\n");
}

bool PrepareProgramFixture(const std::string& dir) {
  if (geteuid() != 0) {
    std::fprintf(stderr,
                 "program target: not root, so it cannot chroot into its fixture; skipped\n");
    return false;
  }
  mkdir(dir.c_str(), 0755);
  WriteProgramFixture(dir);
  RealRoot = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FixtureRoot = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (RealRoot < 0 || FixtureRoot < 0) {
    std::perror("program target: cannot open its fixture");
    return false;
  }
  FixtureReady = true;
  return true;
}
