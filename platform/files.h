// DOS-like file services over POSIX: attributes, the directory search with 8.3
// wildcards, the current directory, and buffered reading of text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Attribute bits as the directory search reports them.
inline constexpr uint8_t AttrReadOnly = 1;
inline constexpr uint8_t AttrHidden = 2;
inline constexpr uint8_t AttrSystem = 4;
inline constexpr uint8_t AttrVolume = 8;
inline constexpr uint8_t AttrDirectory = 16;
inline constexpr uint8_t AttrArchive = 32;

// DOS error codes for a POSIX errno value (2 file not found, 3 path not found, 5 access
// denied, ...).
int DosErrorFromErrno(int error);

// The attribute byte of name, or the DOS error code (nonzero) when there is none.
// Directories are always exactly 16, so that every directory can be entered.
int GetAttributes(std::string_view name, uint8_t& attr);

// Does a bare name match a DOS wildcard mask ("*.ZEL", "A?C.*")? Letters compare
// without regard to case; a long name is split at its last dot.
bool WildcardMatch(std::string_view mask, std::string_view name);

// The directory search. FindFirstEntry starts a search of the mask's directory; each
// call leaves the entry in FoundName and FoundAttr and SearchError at 0, or sets
// SearchError to the DOS code that ended the search (18 when no more entries).
void FindFirstEntry(std::string_view mask, uint8_t attr_set);
void FindNextEntry();
void EndSearch();
extern uint16_t SearchError;
extern std::string FoundName;  // the name as the file system stores it
extern uint8_t FoundAttr;

// Makes name the current directory; a failure is a run-time failure.
void ChangeDirectory(std::string_view name);

// A text file read sequentially through a buffer. The line rules belong to the loader's
// ReadTextLine; these are the byte-level services under it.
struct TextFile {
  int Fd = -1;
  uint8_t* Buffer = nullptr;
  size_t Size = 0;  // bytes held in Buffer
  size_t Pos = 0;   // next byte to deliver
  bool Exhausted = false;
  bool Waits = false;  // not a regular file: a read may wait for data indefinitely
  // The loader's scan: which bytes of the 64-byte block at ScanBase end a line. Every
  // refill starts a new scan.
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
