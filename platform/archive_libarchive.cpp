// The archive reader over libarchive (the terminal and the window): see archivereader.h.
//
// Names: the library gives every entry name as UTF-8, the program's own form of a name;
// a ZIP name without the UTF-8 flag is taken as code page 437, as DOS wrote it.
#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/archivereader.h"

namespace {

// The library reads names in the locale of the calling thread: UTF-8 for the time of a
// reading, whatever the process's locale, so that every name arrives as UTF-8.
struct Utf8Names {
  locale_t Locale;
  locale_t Before;
  Utf8Names() {
    Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    Before = Locale ? uselocale(Locale) : static_cast<locale_t>(nullptr);
  }
  ~Utf8Names() {
    if (Locale) {
      uselocale(Before);
      freelocale(Locale);
    }
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;
};

// What the library could not do, in its own words.
std::string Why(archive* a, const char* otherwise) {
  const char* text = a ? archive_error_string(a) : nullptr;
  return text && *text ? text : otherwise;
}

}  // namespace

struct ArchiveReading {
  Utf8Names Names;
  archive* A = archive_read_new();
  ~ArchiveReading() { archive_read_free(A); }
};

ArchiveReading* OpenArchiveReading(int fd, std::string& why) {
  auto* reading = new ArchiveReading;
  if (!reading->A || lseek(fd, 0, SEEK_SET) != 0) {
    why = "not an archive";
    delete reading;
    return nullptr;
  }
  archive_read_support_format_all(reading->A);
  archive_read_support_filter_all(reading->A);
  // A ZIP name without the UTF-8 flag is DOS's.
  archive_read_set_options(reading->A, "zip:hdrcharset=CP437");
  if (archive_read_open_fd(reading->A, fd, 64 << 10) != ARCHIVE_OK) {
    why = Why(reading->A, "not an archive");
    delete reading;
    return nullptr;
  }
  return reading;
}

void CloseArchiveReading(ArchiveReading* reading) {
  delete reading;
}

ReadStep NextArchiveHeader(ArchiveReading* reading, ArchiveHeader& header, std::string& why) {
  archive_entry* entry = nullptr;
  int got = archive_read_next_header(reading->A, &entry);
  if (got == ARCHIVE_EOF) return ReadStep::End;
  if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
    why = Why(reading->A, "damaged archive");
    return ReadStep::Broken;
  }
  const char* stored = archive_entry_pathname(entry);
  header.Stored = stored ? stored : "";
  header.Folder = archive_entry_filetype(entry) == AE_IFDIR;
  header.Encrypted = archive_entry_is_encrypted(entry) != 0;
  header.Size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
  return ReadStep::Ok;
}

ReadStep NextArchiveBlock(ArchiveReading* reading, const void*& bytes, size_t& count,
                          int64_t& offset, std::string& why) {
  la_int64_t at = 0;
  int got = archive_read_data_block(reading->A, &bytes, &count, &at);
  if (got == ARCHIVE_EOF) return ReadStep::End;
  if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
    why = Why(reading->A, "damaged entry");
    return ReadStep::Broken;
  }
  offset = at;
  return ReadStep::Ok;
}

int NewArchiveMemoryFile() {
  return memfd_create("zelview-entry", MFD_CLOEXEC);
}

// The terminal and the window unwind every frame, and its memory file with it.
void CloseLeftMemoryFiles() {}
