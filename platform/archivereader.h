// The archive reader under the archive drive (archive.cpp): one reading of an archive's
// bytes from its start, header after header, and the data of the header last read. The
// terminal and the window read with libarchive (archive_libarchive.cpp), the page with
// a JavaScript ZIP reader (archive_page.cpp); the build links one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One reading in progress; only its reader knows what it holds.
struct ArchiveReading;

// An entry's header as the reader found it.
struct ArchiveHeader {
  std::string Stored;  // the name as UTF-8 (a ZIP name without the UTF-8 flag from code page 437)
  bool Folder = false;
  bool Encrypted = false;
  int64_t Size = -1;  // as the archive claims, -1 when it does not say
};

enum class ReadStep { Ok, End, Broken };

// Starts a reading of the archive in fd (a regular file) from its start; nullptr, with
// why, when it is not an archive the reader knows.
ArchiveReading* OpenArchiveReading(int fd, std::string& why);
void CloseArchiveReading(ArchiveReading* reading);

// The next header; End after the last, Broken (with why) for a damaged archive.
ReadStep NextArchiveHeader(ArchiveReading* reading, ArchiveHeader& header, std::string& why);

// The next block of the data of the header last read: count bytes at offset of the
// entry (a sparse entry leaves holes), valid until the next call; End after the last,
// Broken (with why) for damaged data or a method the reader does not know.
ReadStep NextArchiveBlock(ArchiveReading* reading, const void*& bytes, size_t& count,
                          int64_t& offset, std::string& why);

// A new anonymous file in memory, empty, read and written through its descriptor; -1
// with errno set when there is none to be had.
int NewArchiveMemoryFile();
// Closes the memory files still open once a run has closed its own: a run that ended in
// the middle of an unpacking, where nothing unwound the frame holding its file (a build
// without exceptions), leaves one behind.
void CloseLeftMemoryFiles();
