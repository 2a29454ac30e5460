// The loader. Each line costs one full record whatever its length. A pipe or a device
// is read in one pass through a buffered reader, the heap asked before every line after
// the first whether one more record fits, so that running out of memory ends with a
// message; a regular file is read in parts at once on helper threads, and falls back to
// the one pass when the heap runs short.
//
// Line ends: a carriage return, CR LF, and (unlike the DOS original, where a Unix file
// would show as one 80-byte line) a lone line feed. Byte 26 ends the file.
#include "viewer/lines.h"

#include <sched.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/heap.h"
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

void ResetLineStore() {
  LinesHead = nullptr;
  LinesTail = nullptr;
}

namespace {

// The chain being built: its last record and the number of records so far.
struct Chain {
  LineNode* Last;
  uint32_t Count;
};

// A new last record, after the test that one more fits in the heap.
LineNode* AddRecord(Chain& chain, std::string_view name) {
  if (HeapLargestFree() < sizeof(LineNode)) {
    SetBackground(0);
    ClearWindow();
    FatalStop("Insufficient memory to load : '", name);
  }
  auto* node = static_cast<LineNode*>(HeapAllocate(sizeof(LineNode)));
  node->Number = ++chain.Count;
  node->Prev = chain.Last;
  node->Next = nullptr;
  chain.Last->Next = node;
  chain.Last = node;
  return node;
}

// Takes every line from file.Pos on whose bytes and line end lie wholly in the buffer,
// by the same rules as ReadTextLine, but over local copies of the reader's state (a
// store into a line's bytes could otherwise alias it) and one scan of the buffer. It
// stops at the buffer's end, in front of a line that runs past it, or in front of a 26.
template <StopMaskFn Mask>
__attribute__((always_inline)) inline void TakeWholeLinesWith(TextFile& file, Chain& chain,
                                                              std::string_view name) {
  const uint8_t* buf = file.Buffer;
  const size_t size = file.Size;
  size_t pos = file.Pos;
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
    LineNode* node = AddRecord(chain, name);
    std::memcpy(node->Text.Chars, buf + pos, 80);
    size_t length = stop - pos;
    node->Text.Length = static_cast<uint8_t>(length < 80 ? length : 80);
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
  file.Pos = pos;
}

// RunWithStopMask builds the loop once for each form of the block scan.
struct WholeLines {
  TextFile& File;
  Chain& Lines;
  std::string_view Name;

  template <StopMaskFn Mask>
  __attribute__((always_inline)) inline void Run() {
    TakeWholeLinesWith<Mask>(File, Lines, Name);
  }
};

void TakeWholeLines(TextFile& file, Chain& chain, std::string_view name) {
  WholeLines loop{file, chain, name};
  RunWithStopMask(loop);
}

// A pipe or a device, in one pass in this thread: its reads wait with an eye on
// Ctrl-Break, and a Ctrl-Break ends the reading early. A file in UTF-8 goes this way too,
// line by line through the decoder.
void LoadInOnePass(TextFile& file, std::string_view name, LineNode*& head, bool decoded) {
  auto* node = static_cast<LineNode*>(HeapAllocate(sizeof(LineNode)));
  (decoded ? ReadDecodedLine : ReadTextLine)(file, node->Text);
  node->Number = 1;
  node->Next = nullptr;
  node->Prev = nullptr;
  head = node;
  Chain chain{node, 1};
  while (!AtTextEnd(file)) {
    if (decoded) {
      ReadDecodedLine(file, AddRecord(chain, name)->Text);
      continue;
    }
    TakeWholeLines(file, chain, name);
    if (file.Pos == file.Size || AtTextEnd(file)) continue;
    // A line that runs past the end of the buffer goes the general way.
    ReadTextLine(file, AddRecord(chain, name)->Text);
  }
  LinesHead = head;
  LinesTail = chain.Last;
}

// Reading in parts. A part is the lines that start at or after its nominal offset and
// before the next part's; line starts are a property of two bytes (after a line feed, or
// after a carriage return not followed by a line feed), so two helpers agree on where
// one part ends and the next begins without talking. A part after the first reads from
// the byte before its offset and looks for its first line start; a line that runs past
// the next part's offset is read to its end by the part it began in. Each part takes its
// records from the heap a chunk at a time, links them and numbers them from 1; the load
// then joins the parts and adds to each part's numbers the lines before it.
struct RecordChunk {
  LineNode* First;
  size_t Count;
};

struct PartScan {
  uint64_t Limit = UINT64_MAX;       // a line starting at or past this belongs to the next part
  uint64_t FirstStart = UINT64_MAX;  // where the part's first line starts; none: empty
  uint32_t Lines = 0;
  bool Seeking = false;      // before the part's first line start
  bool AtStart = false;      // the next byte starts a line
  bool AfterCR = false;      // the byte before this block was a carriage return
  bool Ended = false;        // a 26 ended the text in this part
  bool OutOfRoom = false;    // the heap ran short: the part's further lines are only counted
  LineNode* Next = nullptr;  // the free records of the part's current chunk
  LineNode* End = nullptr;
  LineNode* Open = nullptr;  // the record being filled
  LineNode* First = nullptr;
  size_t Kept = 0;  // bytes of the line in Open so far
  std::vector<RecordChunk> Chunks;
};

// What the helpers share: the parts, the heap (one taker of chunks at a time), and the
// first part a 26 ended the text in (the parts after it stop).
struct PartsLoad {
  std::vector<PartScan> Scans;
  std::mutex HeapLock;
  std::atomic<int> EndedIn{INT_MAX};
};

constexpr size_t ChunkRecords = 315;  // about 32 KB: little is left over at the end of a part

// Starts a line's record, linked after the part's last one; once the heap has run short,
// only counts the line.
void BeginRecord(PartScan& s, PartsLoad& load) {
  if (s.OutOfRoom) {
    ++s.Lines;
    return;
  }
  if (s.Next == s.End) {
    std::lock_guard<std::mutex> hold(load.HeapLock);
    if (HeapLargestFree() < ChunkRecords * sizeof(LineNode)) {
      s.OutOfRoom = true;
      ++s.Lines;
      return;
    }
    s.Next = static_cast<LineNode*>(HeapAllocateBlock(ChunkRecords * sizeof(LineNode)));
    s.End = s.Next + ChunkRecords;
    s.Chunks.push_back({s.Next, 0});
  }
  LineNode* node = s.Next++;
  ++s.Chunks.back().Count;
  node->Number = ++s.Lines;
  node->Prev = s.Open;
  node->Next = nullptr;
  node->Text.Length = 0;
  if (s.Open) {
    s.Open->Next = node;
  } else {
    s.First = node;
  }
  s.Open = node;
  s.Kept = 0;
}

// Takes one block of a part, by the same rules as ReadTextLine; false once the part is
// done (the next part's first line, or a 26).
template <StopMaskFn Mask>
__attribute__((always_inline)) inline bool ScanWith(PartScan& s, PartsLoad& load,
                                                    const uint8_t* buf, size_t n, uint64_t offset) {
  size_t i = 0;
  if (s.AfterCR) {
    s.AfterCR = false;
    if (buf[0] == 10) i = 1;
  }
  size_t base = 0;
  uint64_t mask = Mask(buf);
  for (;;) {
    if (s.AtStart) {
      if (i >= n) return true;
      uint64_t at = offset + i;
      if (at >= s.Limit) return false;
      if (s.Seeking) {
        s.Seeking = false;
        s.FirstStart = at;
      }
      if (buf[i] == 26) {
        s.Ended = true;
        return false;
      }
      BeginRecord(s, load);
      s.AtStart = false;
    }
    // The first line end or 26 at or after i, or n; a part looking for its first line
    // start passes over a 26, which belongs to the part before it.
    size_t stop = i;
    for (;;) {
      if (stop - base >= 64) {
        base = stop & ~size_t{63};
        mask = Mask(buf + base);
      }
      mask &= ~uint64_t{0} << (stop - base);
      while (mask == 0 && base + 64 < n) {
        base += 64;
        mask = Mask(buf + base);
      }
      stop = mask ? base + static_cast<size_t>(__builtin_ctzll(mask)) : n;
      if (stop >= n) {
        stop = n;
        break;
      }
      if (!s.Seeking || buf[stop] != 26) break;
      ++stop;
    }
    if (s.Seeking || s.OutOfRoom) {
      // not a line of this part, or one only counted
    } else if (s.Kept == 0 && stop < n) {
      // The whole line is in the block: one fixed-size move (the slack covers it).
      std::memcpy(s.Open->Text.Chars, buf + i, 80);
      s.Open->Text.Length = static_cast<uint8_t>(stop - i < 80 ? stop - i : 80);
    } else if (s.Kept < 80) {
      size_t take = stop - i < 80 - s.Kept ? stop - i : 80 - s.Kept;
      std::memcpy(s.Open->Text.Chars + s.Kept, buf + i, take);
      s.Kept += take;
      s.Open->Text.Length = static_cast<uint8_t>(s.Kept);
    }
    if (stop >= n) return true;  // the line goes on in the next block
    uint8_t b = buf[stop];
    if (b == 26) {
      s.Ended = true;
      return false;
    }
    i = stop + 1;
    s.AtStart = true;
    if (b == 13) {
      if (i < n) {
        if (buf[i] == 10) ++i;
      } else {
        s.AfterCR = true;
      }
    }
  }
}

// RunWithStopMask builds the scan once for each form of the block scan.
struct PartBlock {
  PartScan& Scan;
  PartsLoad& Load;
  const uint8_t* Bytes;
  size_t Count;
  uint64_t Offset;
  bool More;

  template <StopMaskFn Mask>
  __attribute__((always_inline)) inline void Run() {
    More = ScanWith<Mask>(Scan, Load, Bytes, Count, Offset);
  }
};

bool TakePartBlock(void* context, int part, const uint8_t* bytes, size_t count, uint64_t offset) {
  auto& load = *static_cast<PartsLoad*>(context);
  if (part > load.EndedIn.load(std::memory_order_relaxed)) return false;
  PartScan& s = load.Scans[static_cast<size_t>(part)];
  PartBlock block{s, load, bytes, count, offset, false};
  RunWithStopMask(block);
  if (s.Ended) {
    int ended = load.EndedIn.load(std::memory_order_relaxed);
    while (part < ended && !load.EndedIn.compare_exchange_weak(ended, part)) {
    }
  }
  return block.More;
}

constexpr uint64_t MinPartBytes = uint64_t{2} << 20;
constexpr int MostParts = 8;

int PartsFor(uint64_t length) {
  int parts = LoaderParts;
  if (parts <= 0) {
    cpu_set_t set;
    int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    uint64_t bySize = length / MinPartBytes;
    parts = static_cast<int>(bySize < static_cast<uint64_t>(processors) ? bySize : processors);
    if (parts > MostParts) parts = MostParts;
  }
  if (static_cast<uint64_t>(parts) > length) parts = static_cast<int>(length);
  return parts < 1 ? 1 : parts;
}

// Adds first to the numbers of a part's records.
void Renumber(const PartScan& s, uint32_t first) {
  for (const RecordChunk& chunk : s.Chunks) {
    for (size_t k = 0; k < chunk.Count; ++k) chunk.First[k].Number += first;
  }
}

enum class PartsOutcome { Loaded, Broken, OutOfRoom };

// A regular file in parts, read at once.
PartsOutcome LoadInParts(TextFile& file, std::string_view name, LineNode*& head) {
  const size_t room = HeapLargestFree() / sizeof(LineNode);
  int parts = PartsFor(file.Length);
  PartsLoad load;
  load.Scans.resize(static_cast<size_t>(parts));
  std::vector<uint64_t> from(static_cast<size_t>(parts));
  for (int i = 0; i < parts; ++i) {
    PartScan& s = load.Scans[static_cast<size_t>(i)];
    if (i + 1 < parts) {
      s.Limit = file.Length * static_cast<uint64_t>(i + 1) / static_cast<uint64_t>(parts);
    }
    if (i == 0) {
      // The first line is there even in an empty file.
      s.FirstStart = 0;
      BeginRecord(s, load);
    } else {
      s.Seeking = true;
      from[static_cast<size_t>(i)] =
          file.Length * static_cast<uint64_t>(i) / static_cast<uint64_t>(parts) - 1;
    }
  }
  if (!ReadFileParts(file, from.data(), parts, TakePartBlock, &load)) return PartsOutcome::Broken;
  // The parts that hold lines, up to the one a 26 ended the text in.
  std::vector<const PartScan*> kept;
  std::vector<uint32_t> before;
  uint64_t total = 0;
  bool shortOfRoom = false;
  for (const PartScan& s : load.Scans) {
    if (s.First) {
      kept.push_back(&s);
      before.push_back(static_cast<uint32_t>(total));
    }
    total += s.Lines;
    shortOfRoom = shortOfRoom || s.OutOfRoom;
    if (s.Ended) break;  // even with no line of its own: a 26 at its first line start
  }
  if (shortOfRoom) {
    // The lines are all counted: when they cannot fit, taking the records one by one
    // would end with the message too. When they can (the parts' chunks left gaps near
    // the heap's end), the one pass takes them.
    if (room > 0 && total > room) {
      SetBackground(0);
      ClearWindow();
      FatalStop("Insufficient memory to load : '", name);
    }
    return PartsOutcome::OutOfRoom;
  }
  for (size_t k = 1; k < kept.size(); ++k) {
    kept[k - 1]->Open->Next = kept[k]->First;
    kept[k]->First->Prev = kept[k - 1]->Open;
  }
  {
    std::vector<std::thread> helpers;
    for (size_t k = 2; k < kept.size(); ++k) {
      helpers.emplace_back(Renumber, std::cref(*kept[k]), before[k]);
    }
    if (kept.size() > 1) Renumber(*kept[1], before[1]);
    for (std::thread& helper : helpers) helper.join();
  }
  head = kept.front()->First;
  LinesHead = head;
  LinesTail = kept.back()->Open;
  LinesTail->Next = nullptr;
  return PartsOutcome::Loaded;
}

}  // namespace

int LoaderParts = 0;

void LoadTextFile(std::string_view name, LineNode*& head) {
  TextFile file;
  OpenTextFile(file, name);
  if (file.TooLarge) {
    CloseTextFile(file);
    SetBackground(0);
    ClearWindow();
    FatalStop("Insufficient memory to load : '", name);
  }
  bool decoded = ReadsAsUtf8(file, CharsetFromSetting(CurrentRun.Charset));
  PartsOutcome outcome = PartsOutcome::OutOfRoom;
  if (!decoded && !file.Waits && LoaderParts >= 0) {
    HeapMarkValue mark = HeapTakeMark();
    outcome = LoadInParts(file, name, head);
    // Near the end of the heap the parts' chunks leave gaps; one pass, asking the heap
    // before every record, takes the lines that fit only so.
    if (outcome == PartsOutcome::OutOfRoom) HeapRelease(mark);
  }
  if (outcome == PartsOutcome::OutOfRoom) LoadInOnePass(file, name, head, decoded);
  CloseTextFile(file);
  // A Ctrl-Break during the load stopped the reading; the run ends here, before the
  // part of the file that was read could be shown.
  CheckBreak();
}
