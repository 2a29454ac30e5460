// Reading text files over POSIX: one file at a time, sequentially, through a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A text file read sequentially through a buffer. The line rules belong to the loader's
// ReadTextLine; these are the byte-level services under it.
struct TextFile {
  int Fd = -1;
  uint8_t* Buffer = nullptr;
  size_t Size = 0;  // bytes held in Buffer
  size_t Pos = 0;   // next byte to deliver
  bool Exhausted = false;
  bool Waits = false;  // not a regular file: a read may wait for data indefinitely
  // The line-end scan (platform/linescan.h): which bytes of the 64-byte block at
  // ScanBase can end a line. Every refill starts a new scan.
  size_t ScanBase = SIZE_MAX;
  uint64_t ScanMask = 0;
};

// What the process's end would release: the open file, its buffer and the directory
// search. A run that ends in the middle of a load leaves them open, as a DOS program
// leaves its handles to the system; RunProgram calls this at every end.
void ReleaseFiles();

// Opens an existing file for reading only; a failure is a run-time failure.
void OpenTextFile(TextFile& file, std::string_view name);
void CloseTextFile(TextFile& file);

// The buffer holds this many bytes beyond what was read, all zero at first, so that a
// line can be copied in one fixed-size move even at the end of the data.
inline constexpr size_t TextBufferSlack = 128;

// Reads the next block into the buffer; false at the end of the data, and also once
// Ctrl-Break is pending (the next console write then ends the run), so that no file,
// however long or slow, keeps the program from ending. A read error is a run-time
// failure.
bool RefillTextBuffer(TextFile& file);

// Makes at least one byte available at file.Pos; false at the end of the data.
inline bool FillTextBuffer(TextFile& file) {
  return file.Pos < file.Size || RefillTextBuffer(file);
}
