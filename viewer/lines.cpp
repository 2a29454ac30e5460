// The loader. One sequential pass through a buffered reader; each line costs one full
// record whatever its length, and the heap is asked before every line after the first
// whether one more record fits, so running out of memory ends with a message.
//
// Line ends: a carriage return, CR LF, and (unlike the DOS original, where a Unix file
// would show as one 80-byte line) a lone line feed. Byte 26 ends the file.
#include "viewer/lines.h"

#include <cstring>

#include "platform/heap.h"
#include "platform/linescan.h"
#include "screen/console.h"
#include "shell/fatal.h"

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

LineNode* LoadedFirst = nullptr;
LineNode* LoadedLast = nullptr;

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

}  // namespace

void LoadTextFile(std::string_view name, LineNode*& head) {
  TextFile file;
  OpenTextFile(file, name);
  auto* node = static_cast<LineNode*>(HeapAllocate(sizeof(LineNode)));
  ReadTextLine(file, node->Text);
  node->Number = 1;
  node->Next = nullptr;
  node->Prev = nullptr;
  head = node;
  Chain chain{node, 1};
  while (!AtTextEnd(file)) {
    TakeWholeLines(file, chain, name);
    if (file.Pos == file.Size || AtTextEnd(file)) continue;
    // A line that runs past the end of the buffer goes the general way.
    ReadTextLine(file, AddRecord(chain, name)->Text);
  }
  CloseTextFile(file);
  LoadedFirst = head;
  LoadedLast = chain.Last;
  // A Ctrl-Break during the load stopped the reading; the run ends here, before the
  // part of the file that was read could be shown.
  CheckBreak();
}
