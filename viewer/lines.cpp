// The loader. One sequential pass through a buffered reader; each line costs one full
// record whatever its length, and the heap is asked before every line after the first
// whether one more record fits, so running out of memory ends with a message.
//
// Line ends: a carriage return, CR LF, and (unlike the DOS original, where a Unix file
// would show as one 80-byte line) a lone line feed. Byte 26 ends the file.
#include "viewer/lines.h"

#include <cstring>

#include "platform/heap.h"
#include "screen/console.h"
#include "shell/fatal.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

inline bool IsStop(uint8_t b) {
  return b == 13 || b == 10 || b == 26;
}

#if defined(__x86_64__)
// 32 bytes at a time where the processor has AVX2 (decided once), else 16 with SSE2.
__attribute__((target("avx2"))) size_t FindStopWide(const uint8_t* p, size_t n) {
  const __m256i cr = _mm256_set1_epi8(13), lf = _mm256_set1_epi8(10), eof = _mm256_set1_epi8(26);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    __m256i hit =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(v, lf)),
                        _mm256_cmpeq_epi8(v, eof));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i) {
    if (IsStop(p[i])) break;
  }
  return i;
}
const bool HaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// The index of the first CR, LF or 26 in p[0, n), or n.
size_t FindStop(const uint8_t* p, size_t n) {
#if defined(__x86_64__)
  if (HaveAvx2) return FindStopWide(p, n);
#endif
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10), eof = _mm_set1_epi8(26);
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                               _mm_cmpeq_epi8(v, eof));
    int mask = _mm_movemask_epi8(hit);
    if (mask) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < n; ++i) {
    if (IsStop(p[i])) break;
  }
  return i;
}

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

void ReadTextLine(TextFile& file, Counted<80>& text) {
  // The common case: the whole line and its end lie in the buffer. One scan finds the
  // end, and the line's first 80 bytes are copied in one fixed move (the buffer's
  // slack keeps that move inside it).
  if (FillTextBuffer(file)) {
    const uint8_t* p = file.Buffer + file.Pos;
    size_t avail = file.Size - file.Pos;
    size_t n = FindStop(p, avail);
    if (n < avail) {
      std::memcpy(text.Chars, p, 80);
      text.Length = static_cast<uint8_t>(n < 80 ? n : 80);
      file.Pos += n;
      SkipLineEnd(file);
      return;
    }
  }
  size_t length = 0;
  // Take bytes until a stop byte, 80 bytes, or the end of the data.
  while (length < 80 && FillTextBuffer(file)) {
    const uint8_t* p = file.Buffer + file.Pos;
    size_t avail = file.Size - file.Pos;
    size_t want = 80 - length;
    size_t n = FindStop(p, avail < want ? avail : want);
    std::memcpy(text.Chars + length, p, n);
    length += n;
    file.Pos += n;
    if (file.Pos < file.Size) break;  // stopped on a stop byte or at 80 bytes
  }
  text.Length = static_cast<uint8_t>(length);
  // Skip the rest of the line, up to and including its line end; stop in front of a 26.
  while (FillTextBuffer(file)) {
    const uint8_t* p = file.Buffer + file.Pos;
    size_t n = FindStop(p, file.Size - file.Pos);
    file.Pos += n;
    if (file.Pos < file.Size) {
      SkipLineEnd(file);
      return;
    }
  }
}

void LoadTextFile(std::string_view name, LineNode*& head) {
  TextFile file;
  OpenTextFile(file, name);
  uint32_t count = 1;
  auto* node = static_cast<LineNode*>(HeapAllocate(sizeof(LineNode)));
  ReadTextLine(file, node->Text);
  node->Number = 1;
  node->Next = nullptr;
  node->Prev = nullptr;
  head = node;
  LineNode* last = node;
  while (!AtTextEnd(file)) {
    if (HeapLargestFree() < sizeof(LineNode)) {
      SetBackground(0);
      ClearWindow();
      FatalStop("Insufficient memory to load : '", name);
    }
    node = static_cast<LineNode*>(HeapAllocate(sizeof(LineNode)));
    ReadTextLine(file, node->Text);
    node->Number = ++count;
    node->Prev = last;
    node->Next = nullptr;
    last->Next = node;
    last = node;
  }
  CloseTextFile(file);
}
