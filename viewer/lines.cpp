// The loader and the line store. The memory cap counts one full record for every line,
// as the program kept them, and the heap is asked for them as it was; but what the store
// keeps is far less.
//
// A regular file: where each line starts, 2 bytes a line (the rest of the place kept once
// for each 64 KB of the file that holds line starts), found in parts at once on
// helper threads (each part reads only its share of the file: line starts are a property
// of two bytes, so the parts agree on their edges without talking); a line's 80 bytes are
// read from the file again when it is drawn or searched, through a block of the file kept
// from the last such read (platform/files.cpp). The file is read, not mapped: a mapped
// file that another program cuts short kills its reader with a bus error, where a read
// just comes back short.
//
// A pipe or a device, which cannot be read twice, is read in one pass through a buffered
// reader, general enough for any stream the file services hand over: each line's kept
// bytes (at most 80) go into a record of the heap of their own length, with where each
// begins. Less than the full records took, and as fast: the heap makes its pages ready
// ahead on a helper while the loader fills them.
//
// Line ends: a carriage return, CR LF, and (unlike the DOS original, where a Unix file
// would show as one 80-byte line) a lone line feed. Byte 26 ends the file.
#include "viewer/lines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/heap.h"
#include "platform/helpers.h"
#include "platform/linescan.h"
#include "platform/pc.h"
#include "platform/run.h"
#include "screen/console.h"
#include "screen/fatal.h"
#include "viewer/utf8.h"

namespace {

// Consumes the line end at file.Pos (CR, CR LF or LF). The LF of a CR LF may lie in the
// next buffer.
inline void SkipLineEnd(TextFile& file) {
  uint8_t b = file.Buffer[file.Pos];
  if (b == 26) return;
  ++file.Pos;
  if (b == 13 && FillTextBuffer(file) && file.Buffer[file.Pos] == 10) ++file.Pos;
}

}  // namespace

bool AtTextEnd(TextFile& file) {
  return !FillTextBuffer(file) || file.Buffer[file.Pos] == 26;
}

// The general way, for the first line and for lines that run past the buffer; the
// loader takes every other line in TakeWholeLines below.
void ReadTextLine(TextFile& file, Counted<80>& text) {
  size_t length = 0;
  // Take bytes until a stop byte, 80 bytes, or the end of the data.
  while (length < 80 && FillTextBuffer(file)) {
    const uint8_t* p = file.Buffer + file.Pos;
    size_t stop = NextStop(file);
    size_t want = 80 - length;
    size_t n = stop - file.Pos < want ? stop - file.Pos : want;
    std::memcpy(text.Chars + length, p, n);
    length += n;
    file.Pos += n;
    if (file.Pos < file.Size) break;  // stopped on a stop byte or at 80 bytes
  }
  text.Length = static_cast<uint8_t>(length);
  // Every record holds its full 80 bytes; those past the line are zero, never stale.
  std::memset(text.Chars + length, 0, 80 - length);
  // Skip the rest of the line, up to and including its line end; stop in front of a 26.
  while (FillTextBuffer(file)) {
    file.Pos = NextStop(file);
    if (file.Pos < file.Size) {
      SkipLineEnd(file);
      return;
    }
  }
}

LineNode* LinesHead = nullptr;
LineNode* LinesTail = nullptr;

namespace {

// ---- The store -----------------------------------------------------------------------

// From the line of index From on, the bits of a part's line starts above the low 16 are
// High. Fresh memory is what a load of many short lines spends its time on, so a line
// keeps only 2 bytes, and each 64 KB of the file (or of a pipe's kept bytes) that holds
// line starts adds one of these.
struct HighWord {
  uint32_t From;
  uint64_t High;
};

constexpr int LowBits = 16;

// A run of lines: those one part of the load found, in file order.
struct LineRun {
  Table Space;  // the parts' LineNode records
  uint32_t Count = 0;
  uint32_t First = 1;  // the number of its first line
  std::vector<HighWord> Highs;
  // The lines of the high word looked up last, [NearFrom, NearTo), and its high bits:
  // lines are mostly read in order.
  uint32_t NearFrom = 0, NearTo = 0;
  uint64_t NearHigh = 0;
  size_t HighNear = 0;  // its index among Highs
  LineNode* Lines() const { return reinterpret_cast<LineNode*>(Space.Base); }
};

struct LineStore {
  std::vector<LineRun> Runs;  // those that hold lines
  bool FromFile = false;      // the lines are read from File; else kept in the heap
  bool Decoded = false;       // the file is read as UTF-8
  TextFile File;              // open while its lines are viewed
  uint64_t End = 0;           // where the last line's bytes end, in the file
  size_t Near = 0;            // the run of the line looked up last
  Counted<80> Record;         // a line decoded from UTF-8
  // The file's first block as the load read it: the first screen is drawn from it, as
  // from any block read before the next key, without a read of its own.
  std::unique_ptr<uint8_t[]> First;
};
LineStore Store;

// Bytes of a UTF-8 line that make its 80 characters at most: four a character, the
// byte-order mark of the first line, and one more character that a cut could leave open.
constexpr size_t DecodedBytes = 4 * 81 + 3;

// Writes the start of the line at out (the part's line of index out - Lines()), with a
// high word first when its high bits are not the last one's.
inline void PutStart(LineRun& part, LineNode* out, uint64_t start) {
  uint64_t high = start >> LowBits;
  if (part.Highs.empty() || part.Highs.back().High != high)
    part.Highs.push_back({static_cast<uint32_t>(out - part.Lines()), high});
  out->Start = static_cast<uint16_t>(start);
}

// Adds a line that starts at start to a part, the room for it taken first; a run-time
// failure when the system has none left.
inline void AddStart(LineRun& part, uint64_t start) {
  if ((part.Count + size_t{1}) * sizeof(LineNode) > part.Space.Bytes &&
      !GrowTable(part.Space, (part.Count + size_t{1}) * sizeof(LineNode))) {
    RunError(OutOfMemoryCode, SiteAllocateOutside);
  }
  PutStart(part, part.Lines() + part.Count, start);
  ++part.Count;
}

// The run that holds line, and the line's index in it.
size_t RunOf(const LineNode* line) {
  auto holds = [&](const LineRun& part) {
    auto at = reinterpret_cast<uintptr_t>(line), first = reinterpret_cast<uintptr_t>(part.Lines());
    return at >= first && at < first + part.Count * sizeof(LineNode);
  };
  if (Store.Near < Store.Runs.size() && holds(Store.Runs[Store.Near])) return Store.Near;
  for (size_t k = 0; k < Store.Runs.size(); ++k) {
    if (holds(Store.Runs[k])) return Store.Near = k;
  }
  return Store.Near = Store.Runs.size() - 1;  // lines come only from the store
}

uint64_t StartOf(LineRun& part, uint32_t index) {
  uint64_t low = part.Lines()[index].Start;
  if (index - part.NearFrom < part.NearTo - part.NearFrom) return part.NearHigh << LowBits | low;
  const std::vector<HighWord>& highs = part.Highs;
  size_t h = part.HighNear + 1;  // the next high word, else a search for it
  if (h >= highs.size() || highs[h].From > index ||
      (h + 1 < highs.size() && highs[h + 1].From <= index)) {
    auto later = std::upper_bound(highs.begin(), highs.end(), index,
                                  [](uint32_t i, const HighWord& w) { return i < w.From; });
    h = static_cast<size_t>(later - highs.begin()) - 1;
  }
  part.HighNear = h;
  part.NearFrom = highs[h].From;
  part.NearTo = h + 1 < highs.size() ? highs[h + 1].From : UINT32_MAX;
  part.NearHigh = highs[h].High;
  return part.NearHigh << LowBits | low;
}

// Where the line at index of run k begins and where its bytes end (the next line's
// start, or the end of the text).
void RangeOf(size_t k, uint32_t index, uint64_t& begin, uint64_t& end) {
  LineRun& part = Store.Runs[k];
  begin = StartOf(part, index);
  if (index + 1 < part.Count) {
    end = StartOf(part, index + 1);
  } else if (k + 1 < Store.Runs.size()) {
    end = StartOf(Store.Runs[k + 1], 0);
  } else {
    end = Store.End;
  }
}

}  // namespace

LineNode* NextLine(const LineNode* line) {
  size_t k = RunOf(line);
  const LineRun& part = Store.Runs[k];
  if (line + 1 < part.Lines() + part.Count) return const_cast<LineNode*>(line + 1);
  return k + 1 < Store.Runs.size() ? Store.Runs[k + 1].Lines() : nullptr;
}

LineNode* PrevLine(const LineNode* line) {
  size_t k = RunOf(line);
  const LineRun& part = Store.Runs[k];
  if (line > part.Lines()) return const_cast<LineNode*>(line - 1);
  if (k == 0) return nullptr;
  const LineRun& before = Store.Runs[k - 1];
  return before.Lines() + before.Count - 1;
}

uint32_t LineNumber(const LineNode* line) {
  const LineRun& part = Store.Runs[RunOf(line)];
  return part.First + static_cast<uint32_t>(line - part.Lines());
}

std::string_view LineText(const LineNode* line) {
  size_t k = RunOf(line);
  auto index = static_cast<uint32_t>(line - Store.Runs[k].Lines());
  uint64_t begin, end;
  RangeOf(k, index, begin, end);
  if (!Store.FromFile) {
    const uint8_t* record = Heap.Base + begin;
    return {reinterpret_cast<const char*>(record + 1), record[0]};
  }
  size_t have;
  size_t want =
      static_cast<size_t>(std::min<uint64_t>(end - begin, Store.Decoded ? DecodedBytes : 80));
  const uint8_t* bytes = TextBytesAt(Store.File, begin, want, have);
  if (!Store.Decoded) {
    return {reinterpret_cast<const char*>(bytes), FirstStop(bytes, have)};
  }
  // The decoder reads the bytes as it reads a file whose data ends there.
  TextFile held;
  held.Buffer = const_cast<uint8_t*>(bytes);
  held.Size = have;
  held.Exhausted = true;
  ReadDecodedLine(held, Store.Record, k == 0 && index == 0);
  return Store.Record.View();
}

void ReleaseLines() {
  for (LineRun& part : Store.Runs) FreeTable(part.Space);
  if (Store.FromFile) CloseTextFile(Store.File);
  Store = LineStore{};
  LinesHead = LinesTail = nullptr;
}

// What an earlier run left is given back: the lines' places, and the file unless the end
// of that run closed it already.
void ResetLineStore() {
  ReleaseLines();
}

namespace {

[[noreturn]] void OutOfRoom(std::string_view name) {
  SetBackground(0);
  ClearWindow();
  FatalStop("Insufficient memory to load : '", name);
}

// ---- A pipe or a device, in one pass ---------------------------------------------------

// A line's kept bytes as a record of the heap: their count, then the bytes. With the
// charge that makes up the rest, a line takes the heap's 104 bytes as it always did; and
// the heap makes its pages ready ahead on a helper while the loader fills them.
uint8_t* KeptRecord(size_t length) {
  auto* record = static_cast<uint8_t*>(HeapAllocate(length + 1));
  record[0] = static_cast<uint8_t>(length);
  return record;
}

// Keeps one more line of the one part, after the test that one more record fits in the
// heap (the first line is taken without it, as its record was).
void KeepText(std::string_view name, const uint8_t* text, size_t length, bool tested = true) {
  if (tested && HeapLargestFree() < LineRecordBytes) OutOfRoom(name);
  size_t used = HeapUsed();
  uint8_t* record = KeptRecord(length);
  std::memcpy(record + 1, text, length);
  HeapCharge(LineRecordBytes - (HeapUsed() - used));
  AddStart(Store.Runs.front(), static_cast<uint64_t>(record - Heap.Base));
}

void ReadLine(TextFile& file, Counted<80>& text, bool decoded, bool first) {
  if (decoded) {
    ReadDecodedLine(file, text, first);
  } else {
    ReadTextLine(file, text);
  }
}

// A line read the general way, kept.
void KeepLine(TextFile& file, std::string_view name, bool decoded, bool first = false) {
  Counted<80> text;
  ReadLine(file, text, decoded, first);
  KeepText(name, text.Chars, text.Length, !first);
}

// Takes every line from file.Pos on whose bytes and line end lie wholly in the buffer,
// by the same rules as ReadTextLine, but over local copies of the reader's state and one
// scan of the buffer. It stops at the buffer's end, in front of a line that runs past
// it, or in front of a 26. The room for the buffer's lines' places is made once (a line
// for every byte at most), and the heap's test before each line is a count of the
// records that still fit; what the lines take beyond their records is charged at the end.
template <StopMaskFn Mask>
__attribute__((always_inline)) inline void TakeWholeLinesWith(TextFile& file,
                                                              std::string_view name) {
  const uint8_t* buf = file.Buffer;
  const size_t size = file.Size;
  size_t pos = file.Pos;
  LineRun& part = Store.Runs.front();
  const size_t lines = (part.Count + (size - pos) + 1) * sizeof(LineNode);
  if (lines > part.Space.Bytes && !GrowTable(part.Space, lines)) {
    RunError(OutOfMemoryCode, SiteAllocateOutside);
  }
  const size_t fit = HeapLargestFree() / LineRecordBytes;
  const size_t used = HeapUsed();
  size_t taken = 0;
  LineNode* out = part.Lines() + part.Count;
  size_t base = pos & ~size_t{63};
  uint64_t mask = Mask(buf + base) & (~uint64_t{0} << (pos - base));
  while (pos < size && buf[pos] != 26) {
    while (mask == 0) {
      base += 64;
      if (base >= size) break;
      mask = Mask(buf + base);
    }
    if (mask == 0) break;
    size_t stop = base + static_cast<size_t>(__builtin_ctzll(mask));
    // The stop must be inside the data, and a CR's LF must be there to be looked at.
    if (stop >= size || (buf[stop] == 13 && stop + 1 >= size)) break;
    if (taken == fit) {
      HeapCharge(taken * LineRecordBytes - (HeapUsed() - used));
      OutOfRoom(name);
    }
    ++taken;
    size_t length = stop - pos < 80 ? stop - pos : 80;
    uint8_t* record = KeptRecord(length);
    PutStart(part, out++, static_cast<uint64_t>(record - Heap.Base));
    std::memcpy(record + 1, buf + pos, length);
    if (buf[stop] == 26) {
      pos = stop;
      break;
    }
    pos = stop + 1;
    if (buf[stop] == 13 && buf[pos] == 10) ++pos;
    if (pos - base >= 64) {
      if (pos >= size) break;
      base = pos & ~size_t{63};
      mask = Mask(buf + base);
    }
    mask &= ~uint64_t{0} << (pos - base);
  }
  HeapCharge(taken * LineRecordBytes - (HeapUsed() - used));
  part.Count = static_cast<uint32_t>(out - part.Lines());
  file.Pos = pos;
}

// RunWithStopMask builds the loop once for each form of the block scan.
struct WholeLines {
  TextFile& File;
  std::string_view Name;

  template <StopMaskFn Mask>
  __attribute__((always_inline)) inline void Run() {
    TakeWholeLinesWith<Mask>(File, Name);
  }
};

// In this thread: its reads wait with an eye on Ctrl-Break, and a Ctrl-Break ends the
// reading early. A regular file goes this way only when the tests ask.
void LoadInOnePass(TextFile& file, std::string_view name, bool decoded) {
  // The first line is there even in an empty file, taken without the test.
  Store.Runs.emplace_back();
  KeepLine(file, name, decoded, true);
  WholeLines loop{file, name};
  while (!AtTextEnd(file)) {
    if (decoded) {
      KeepLine(file, name, true);
      continue;
    }
    RunWithStopMask(loop);
    if (file.Pos == file.Size || AtTextEnd(file)) continue;
    // A line that runs past the end of the buffer goes the general way.
    KeepLine(file, name, false);
  }
}

// ---- A regular file, in parts ---------------------------------------------------------

// A part is the lines that start in its share of the file, [Begin, Limit). A line starts
// at 0, and after a line feed, or after a carriage return not followed by a line feed,
// wherever the text has not ended: so each part reads its share and the byte before it,
// and nothing more. The text ends at the first 26 in the file.
struct PartScan {
  uint64_t Begin = 0, Limit = 0;
  LineRun Lines;
  bool AfterCr = false, AfterLf = false;  // what the byte before the next block was
  bool Ended = false;                     // a 26 ended the text at EndAt
  uint64_t EndAt = 0;
  bool Full = false;   // more lines than the heap has room for: the part stopped counting
  bool Dense = false;  // the last block held more than one and a half lines a 64-byte chunk
  // What the settling has seen of the part, written and read only there.
  uint32_t SeenLines = 0;
  bool SeenDone = false, SeenEnded = false;
};

struct PartsLoad {
  std::vector<PartScan> Scans;
  uint64_t Room = 0;       // the records the heap has room for
  bool OutOfRoom = false;  // the lines found so far cannot fit, whatever comes
  // Whether the file reads as UTF-8, looked at in the first part's blocks as they come
  // (null: the run's setting decides).
  Utf8Look* Utf8 = nullptr;
  // Where the first part's first block is kept, and how many bytes it holds.
  std::unique_ptr<uint8_t[]> First;
  size_t FirstHeld = 0;
  // The parts' lines that the store did not take, however the load ends.
  ~PartsLoad() {
    for (PartScan& s : Scans) FreeTable(s.Lines.Space);
  }
};

// Takes the line starts of one block of a part. Fast: the part's table has room for a
// start at every byte of the block, no high word changes within it, and the heap's room is
// not near, so each start is one store; else each start is added with those tests.
template <StopBitsFn Bits, bool Fast, int Few = 0>
__attribute__((always_inline)) inline bool ScanWith(PartScan& s, const PartsLoad& load,
                                                    const uint8_t* bytes, size_t n,
                                                    uint64_t offset) {
  LineRun& part = s.Lines;
  uint64_t afterLf = s.AfterLf, afterCr = s.AfterCr;
  LineNode* out = part.Lines() + part.Count;
  bool more = true;
  // The high bits of the last start written (none yet: no start's).
  uint64_t high = part.Highs.empty() ? ~uint64_t{0} : part.Highs.back().High;
  auto put = [&](uint64_t at) {
    PutStart(part, out++, at);
    high = at >> LowBits;
  };
  // One chunk of the block at c, whatever it holds; false once the part is done.
  auto chunk = [&](size_t c) {
    StopBits b = Bits(bytes + c);
    size_t held = n - c < 64 ? n - c : 64;
    uint64_t data = held < 64 ? (uint64_t{1} << held) - 1 : ~uint64_t{0};
    uint64_t cr = b.Cr & data, lf = b.Lf & data;
    uint64_t starts = (lf << 1 | afterLf) | ((cr << 1 | afterCr) & ~lf);
    afterLf = (lf >> (held - 1)) & 1;
    afterCr = (cr >> (held - 1)) & 1;
    // The byte before the share (a part's first block begins there) only tells what
    // follows it.
    uint64_t mine = c == 0 && offset < s.Begin ? data & ~uint64_t{1} : data;
    starts &= mine;
    if (uint64_t eof = b.Eof & mine) {
      // Nothing at or after the first 26 is a line.
      int e = __builtin_ctzll(eof);
      starts &= (uint64_t{1} << e) - 1;
      s.Ended = true;
      s.EndAt = offset + c + static_cast<uint64_t>(e);
      more = false;
    }
    for (; starts; starts &= starts - 1) {
      uint64_t at = offset + c + static_cast<uint64_t>(__builtin_ctzll(starts));
      if (Fast) {
        put(at);
      } else if (part.Count + uint64_t{1} > load.Room) {
        ++part.Count;  // counted, not kept: the load cannot fit
        s.Full = true;
        return more = false;
      } else {
        AddStart(part, at);
      }
    }
    return more;
  };
  size_t c = 0;
  if (offset < s.Begin && n > 0) {
    chunk(0);
    c = 64;
  }
  if (Fast) {
    // Whole chunks without a 26: Few starts written whether or not there are so many
    // (the table has room past its count), so that how many lines a chunk holds costs no
    // guess; the block before decides how many are written: two for long lines, which
    // seldom have more in a chunk, four for short ones (eight measured slower than the
    // rest in a loop).
    // Inside a line of more than 256 bytes (four chunks in a row without a CR or an LF,
    // which lines of usual lengths never have), 256 bytes at a time are first looked at
    // more cheaply for a byte that could end a line; after one such look that fails, the
    // next waits for four more chunks.
    int plain = 0;
    for (; more && c + 64 <= n; c += 64) {
      if (plain >= 4 && c + 256 <= n) {
        if (NoStopIn256(bytes + c)) {
          c += 192;
          continue;
        }
        plain = 0;
      }
      StopBits b = Bits(bytes + c);
      if (b.Eof) break;
      uint64_t starts = (b.Lf << 1 | afterLf) | ((b.Cr << 1 | afterCr) & ~b.Lf);
      afterLf = b.Lf >> 63;
      afterCr = b.Cr >> 63;
      plain = (b.Lf | b.Cr) ? 0 : plain + 1;
      const uint64_t first = offset + c;
      if (first >> LowBits != high || (first + 63) >> LowBits != high) {
        // A chunk whose starts' high bits are not the last start's, or that reaches
        // into the next 64 KB: each start with its test (none, in a long line).
        for (; starts; starts &= starts - 1)
          put(first + static_cast<uint64_t>(__builtin_ctzll(starts)));
        continue;
      }
      auto at = static_cast<uint16_t>(first);
      auto count = static_cast<size_t>(__builtin_popcountll(starts));
      constexpr uint64_t Top = uint64_t{1} << 63;
      for (int k = 0; k < Few; ++k) {
        out[k].Start = static_cast<uint16_t>(at + __builtin_ctzll(starts | Top));
        starts &= starts - 1;
      }
      if (count > Few) {
        for (LineNode* rest = out + Few; starts; starts &= starts - 1) {
          (rest++)->Start = static_cast<uint16_t>(at + __builtin_ctzll(starts));
        }
      }
      out += count;
    }
  }
  // The rest a chunk at a time: the block's last, one with a 26, or every one near the
  // heap's end.
  for (; more && c < n; c += 64) chunk(c);
  if (Fast) part.Count = static_cast<uint32_t>(out - part.Lines());
  s.AfterLf = afterLf != 0;
  s.AfterCr = afterCr != 0;
  return more;
}

template <StopBitsFn Bits>
__attribute__((always_inline)) inline bool ScanWith(PartScan& s, const PartsLoad& load,
                                                    const uint8_t* bytes, size_t n,
                                                    uint64_t offset) {
  LineRun& part = s.Lines;
  const size_t most = (part.Count + n + 64) * sizeof(LineNode);
  bool fast = part.Count + uint64_t{n} + 64 <= load.Room;
  if (fast && most > part.Space.Bytes && !GrowTable(part.Space, most)) {
    RunError(OutOfMemoryCode, SiteAllocateOutside);
  }
  if (!fast) return ScanWith<Bits, false>(s, load, bytes, n, offset);
  uint32_t before = part.Count;
  bool more = s.Dense ? ScanWith<Bits, true, 4>(s, load, bytes, n, offset)
                      : ScanWith<Bits, true, 2>(s, load, bytes, n, offset);
  // More than one and a half lines a chunk.
  s.Dense = (part.Count - before) * uint64_t{128} > 3 * uint64_t{n};
  return more;
}

// RunWithStopBits builds the scan once for each form of the block scan.
struct PartBlock {
  PartScan& Scan;
  const PartsLoad& Load;
  const uint8_t* Bytes;
  size_t Count;
  uint64_t Offset;
  bool More;

  template <StopBitsFn Bits>
  __attribute__((always_inline)) inline void Run() {
    More = ScanWith<Bits>(Scan, Load, Bytes, Count, Offset);
  }
};

bool TakePartBlock(void* context, int part, const uint8_t* bytes, size_t count, uint64_t offset) {
  auto& load = *static_cast<PartsLoad*>(context);
  if (part == 0 && load.Utf8) Look(*load.Utf8, bytes, count);
  if (part == 0 && offset == 0) {
    std::memcpy(load.First.get(), bytes, count);
    std::memset(load.First.get() + count, 0, TextBufferSlack);
    load.FirstHeld = count;
  }
  PartBlock block{load.Scans[static_cast<size_t>(part)], load, bytes, count, offset, false};
  RunWithStopBits(block);
  return block.More;
}

// Weighs what the parts have found so far, with the other parts held off: once the lines
// that are surely in the text (those of the parts read to their end without a 26, and of
// the first part after them) are more than the heap has room for, the load cannot fit
// and every part stops; a part after the one a 26 ended the text in stops too.
PartsVerdict SettleParts(void* context, int part, bool ended) {
  auto& load = *static_cast<PartsLoad*>(context);
  PartScan& s = load.Scans[static_cast<size_t>(part)];
  s.SeenLines = s.Lines.Count;
  s.SeenDone = ended || s.Ended || s.Full;
  s.SeenEnded = s.Ended;
  uint64_t sure = 0;
  for (const PartScan& p : load.Scans) {
    sure += p.SeenLines;
    if (sure > load.Room) {
      load.OutOfRoom = true;
      return PartsVerdict::StopAll;
    }
    if (!p.SeenDone || p.SeenEnded) break;
  }
  for (int k = 0; k < part; ++k) {
    if (load.Scans[static_cast<size_t>(k)].SeenEnded) return PartsVerdict::StopPart;
  }
  return s.SeenDone ? PartsVerdict::StopPart : PartsVerdict::GoOn;
}

constexpr uint64_t MinPartBytes = uint64_t{2} << 20;
constexpr int MostParts = 8;

int PartsFor(uint64_t length) {
  int parts = CurrentRun.LoaderParts;
  if (parts <= 0) {
    uint64_t bySize = length / MinPartBytes;
    int processors = ProcessorCount();
    parts = static_cast<int>(bySize < static_cast<uint64_t>(processors) ? bySize : processors);
    if (parts > MostParts) parts = MostParts;
  }
  if (static_cast<uint64_t>(parts) > length) parts = static_cast<int>(length);
  return parts < 1 ? 1 : parts;
}

// A regular file in parts, read at once; false when Ctrl-Break stopped the reading. look
// (when given) is shown the file's first bytes as the first part reads them.
bool LoadInParts(TextFile& file, std::string_view name, Utf8Look* look) {
  // The first line's record is taken before anything is read, without the test.
  if (HeapLargestFree() < LineRecordBytes) RunError(OutOfMemoryCode, SiteAllocate);
  PartsLoad load;
  load.Utf8 = look;
  // Made here, not on the helper that fills it (see below), and zero past what it holds,
  // as every block read for a line is.
  load.First.reset(new uint8_t[TextBlockBytes + TextBufferSlack]);
  std::memset(load.First.get(), 0, TextBufferSlack);
  // Line numbers are 32 bits: more lines than that do not fit whatever the cap.
  load.Room = std::min<uint64_t>(HeapLargestFree() / LineRecordBytes, UINT32_MAX - 64);
  const int parts = PartsFor(file.Length);
  load.Scans.resize(static_cast<size_t>(parts));
  std::vector<uint64_t> from(static_cast<size_t>(parts)), to(static_cast<size_t>(parts));
  for (int i = 0; i < parts; ++i) {
    PartScan& s = load.Scans[static_cast<size_t>(i)];
    s.Begin = file.Length * static_cast<uint64_t>(i) / static_cast<uint64_t>(parts);
    s.Limit = file.Length * static_cast<uint64_t>(i + 1) / static_cast<uint64_t>(parts);
    from[static_cast<size_t>(i)] = i == 0 ? 0 : s.Begin - 1;
    to[static_cast<size_t>(i)] = s.Limit;
    // Made here, not on the helper: a helper that takes memory from the library gets a
    // heap of its own, 64 MB of address space. A high word for each 64 KB of the share at
    // most (those of a hole of terabytes grow on the helper past a megabyte of them).
    s.Lines.Highs.reserve(static_cast<size_t>(
        std::min<uint64_t>((s.Limit - s.Begin) / (uint64_t{1} << LowBits) + 4, 65536)));
  }
  // The first line is there even in an empty file.
  AddStart(load.Scans.front().Lines, 0);
  PartsRead read;
  read.Count = parts;
  read.From = from.data();
  read.To = to.data();
  read.Take = TakePartBlock;
  read.Settle = SettleParts;
  read.Context = &load;
  if (!ReadFileParts(file, read)) return false;
  // The parts that hold lines, up to the one a 26 ended the text in.
  uint64_t total = 0;
  Store.End = file.Length;
  for (PartScan& s : load.Scans) {
    total += s.Lines.Count;
    if (s.Lines.Count > 0 && !s.Full) {
      s.Lines.First = static_cast<uint32_t>(total - s.Lines.Count + 1);
      Store.Runs.push_back(s.Lines);
      s.Lines.Space = Table{};  // the store's now
    }
    if (s.Ended) {
      Store.End = s.EndAt;
      break;
    }
  }
  // Taking the records one by one would have ended with the message too.
  if (load.OutOfRoom || total > load.Room) OutOfRoom(name);
  HeapCharge(static_cast<size_t>(total) * LineRecordBytes);
  Store.FromFile = true;
  Store.File = file;
  Store.First = std::move(load.First);
  Store.File.Block = Store.First.get();
  Store.File.Held = load.FirstHeld;
  Store.File.At = 0;
  Store.File.ReadAt = Bios.KeysRead;
  return true;
}

}  // namespace

void LoadTextFile(std::string_view name, LineNode*& head) {
  ReleaseLines();
  TextFile file;
  OpenTextFile(file, name);
  if (file.TooLarge) {
    CloseTextFile(file);
    SetBackground(0);
    ClearWindow();
    FatalStop("Insufficient memory to load : '", name);
  }
  CharsetChoice choice = CharsetFromSetting(CurrentRun.Charset);
  if (!file.Waits && CurrentRun.LoaderParts >= 0) {
    // Where the lines start does not depend on how they are read, so the look at the
    // file's start is made as the load reads it rather than in a reading of its own; a
    // first part that stopped short of what the look needs (a 26, a part smaller than
    // it) leaves the look to be made afresh.
    Utf8Look look;
    bool looking = choice == CharsetChoice::Look;
    if (!LoadInParts(file, name, looking ? &look : nullptr)) {
      // A Ctrl-Break stopped the reading; the run ends below.
      CloseTextFile(file);
      CheckBreak();
    }
    Store.Decoded =
        choice == CharsetChoice::Utf8 ||
        (looking && (Decided(look, Store.File.Length) ? Says(look, Store.File.Length)
                                                      : ReadsAsUtf8(Store.File, choice)));
  } else {
    bool decoded = ReadsAsUtf8(file, choice);
    Store.Decoded = decoded;
    LoadInOnePass(file, name, decoded);
    CloseTextFile(file);
  }
  // A Ctrl-Break during the load stopped the reading; the run ends here, before the
  // part of the file that was read could be shown.
  CheckBreak();
  LineRun& last = Store.Runs.back();
  LinesHead = Store.Runs.front().Lines();
  LinesTail = last.Lines() + last.Count - 1;
  head = LinesHead;
}
