// Reading text files over POSIX: one file at a time, in order through a buffer or in
// parts at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A text file, read either in order through one buffer (pipes and devices) or in parts on
// helper threads (ReadFileParts, regular files). The line rules belong to the loader's
// ReadTextLine; these are the byte-level services under it.
struct TextFile {
  int Fd = -1;
  uint8_t* Buffer = nullptr;
  size_t Size = 0;  // bytes held in Buffer
  size_t Pos = 0;   // next byte to deliver
  bool Exhausted = false;
  bool Waits = false;     // not a regular file: a read may wait for data indefinitely
  uint64_t Length = 0;    // a regular file's size when it was opened
  bool TooLarge = false;  // an archive entry that unpacks past the memory cap
  // The line-end scan (platform/linescan.h): which bytes of the 64-byte block at
  // ScanBase can end a line. Every refill starts a new scan.
  size_t ScanBase = SIZE_MAX;
  uint64_t ScanMask = 0;
};

// What the process's end would release: the open file, its buffer and the directory
// search, which are then as a fresh process has them. A run that ends in the middle of
// a load leaves them open, as a DOS program leaves its handles to the system;
// RunProgram calls this before every run and at every end.
void ReleaseFiles();

// Opens an existing file for reading only; a failure is a run-time failure. An archive
// entry too large for the memory cap opens with TooLarge set, for the loader to refuse.
void OpenTextFile(TextFile& file, std::string_view name);
void CloseTextFile(TextFile& file);

// The bytes one read asks for: small enough to stay in the processor's cache while the
// loader works through them. A variable so that the tests can cross its edge often.
extern size_t TextBlockBytes;

// Every buffer holds this many bytes beyond what was read, all zero at first, so that a
// line can be copied in one fixed-size move even at the end of the data, and the scan
// may look at a whole 64-byte block there.
inline constexpr size_t TextBufferSlack = 128;

// Reads a regular file in parts at once: one helper thread per part reads on from its
// offset in from[], block by block into a buffer of its own, and calls take with each
// block (its bytes and its offset in the file) until take returns false or the file
// ends. The calling thread meanwhile only waits and takes keys, so that Ctrl-Break
// ends the wait at once even while a read never returns: it returns false then, and no
// take runs after it returns. A read error is a run-time failure, raised here.
using BlockTaker = bool (*)(void* context, int part, const uint8_t* bytes, size_t count,
                            uint64_t offset);
bool ReadFileParts(const TextFile& file, const uint64_t* from, int parts, BlockTaker take,
                   void* context);

// Reads the next block into the buffer; false at the end of the data, and also once
// Ctrl-Break is pending (the next console write then ends the run), so that no file,
// however long or slow, keeps the program from ending. A read error is a run-time
// failure.
bool RefillTextBuffer(TextFile& file);

// Makes at least one byte available at file.Pos; false at the end of the data.
inline bool FillTextBuffer(TextFile& file) {
  return file.Pos < file.Size || RefillTextBuffer(file);
}
