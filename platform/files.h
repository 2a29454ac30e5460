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
  uint64_t Read = 0;      // bytes read in order so far: a regular file is read up to Length
  // Reading at any offset (TextBytesAt): the block held, where it lies in the file, how
  // many key bytes the program had read when it was read, and how much the next read
  // asks for.
  const uint8_t* Block = nullptr;
  size_t Held = 0;
  uint64_t At = 0;
  uint64_t ReadAt = 0;
  size_t Reading = 0;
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
// Closes the file, if the end of a run (ReleaseFiles) has not closed it already.
void CloseTextFile(TextFile& file);

// The bytes one read asks for: small enough to stay in the processor's cache while the
// loader works through them (64 KB measured best here, for a pipe, a part and a line read
// again; at 128 KB a pipe's load took half as long again, at 1 MB the page cache's copy
// four times as long). A variable so that the tests can cross its edge often.
extern size_t TextBlockBytes;

// Every buffer holds this many bytes beyond what was read, all zero at first, so that a
// line can be copied in one fixed-size move even at the end of the data, and the scan
// may look at a whole 64-byte block there.
inline constexpr size_t TextBufferSlack = 128;

// Reads a regular file in parts at once: a helper thread for each part reads its bytes,
// block by block into a buffer of its own, and calls take with each block (its bytes and
// its offset in the file) until take returns false or the part ends. After each block,
// and once more when the part ends, settle (when given) weighs what the parts have found
// so far, with every other part held off meanwhile, and may stop this part or all of
// them. The calling thread meanwhile only waits and takes keys, so that Ctrl-Break ends
// the wait at once even while a read never returns: it returns false then, and no take
// runs after it returns. A part whose helper cannot start is read by the calling thread
// itself, the keys taken between its blocks; a page, which has one thread, reads every
// part so. What take or settle throws on a helper is thrown here, as if they had run
// here; a read error is a run-time failure, raised here.
using BlockTaker = bool (*)(void* context, int part, const uint8_t* bytes, size_t count,
                            uint64_t offset);
enum class PartsVerdict { GoOn, StopPart, StopAll };
using PartsSettler = PartsVerdict (*)(void* context, int part, bool ended);
struct PartsRead {
  int Count = 1;                   // how many pieces the file is read in
  const uint64_t* From = nullptr;  // where each part begins
  const uint64_t* To = nullptr;    // where each part ends; null: each goes to the file's end
  size_t Block = 0;                // bytes a read asks for; 0: TextBlockBytes
  BlockTaker Take = nullptr;
  PartsSettler Settle = nullptr;
  void* Context = nullptr;
};
bool ReadFileParts(const TextFile& file, const PartsRead& read);
inline bool ReadFileParts(const TextFile& file, const uint64_t* from, int parts, BlockTaker take,
                          void* context) {
  PartsRead read;
  read.Count = parts;
  read.From = from;
  read.Take = take;
  read.Context = context;
  return ReadFileParts(file, read);
}

// n bytes of the open regular file from offset, or fewer where the file now ends (have
// says how many): from the block of the file read last, when they lie in it and no key
// was read since, else from a new block read around them, so that what is drawn after a
// key is the file as it now is. A helper reads the blocks while the calling thread waits
// and takes keys, as ReadFileParts reads; while bytes are read in order, the next block is
// read while this one is used, and bytes met going back read the block that ends with
// them. Valid until the next call; none once Ctrl-Break ended a wait. The bytes
// up to the next multiple of 64 past them may be read. A read error is a run-time
// failure.
const uint8_t* TextBytesAt(TextFile& file, uint64_t offset, size_t n, size_t& have);

// Reads the next block into the buffer; false at the end of the data (for a regular
// file, at the length it had when it was opened, so that a file that grows faster than
// it is read still ends), and also once Ctrl-Break is pending (the next console write
// then ends the run), so that no file, however long or slow, keeps the program from
// ending. A read error is a run-time failure.
bool RefillTextBuffer(TextFile& file);

// Makes at least one byte available at file.Pos; false at the end of the data.
inline bool FillTextBuffer(TextFile& file) {
  return file.Pos < file.Size || RefillTextBuffer(file);
}
