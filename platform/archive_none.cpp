// The archive drive where no archive library is built in (the page): no name is an
// archive, and the current directory never lies inside one.
#include "platform/archive.h"
#include "platform/pc.h"

bool IsArchiveName(std::string_view) {
  return false;
}

bool IsArchiveFile(std::string_view) {
  return false;
}

bool EntersArchive(std::string_view) {
  return false;
}

size_t ArchivePrefix(std::string_view) {
  return 0;
}

bool InArchive() {
  return false;
}

bool ArchiveServes(std::string_view) {
  return false;
}

std::string DiskNameOf(std::string_view name) {
  return std::string(name);
}

int ArchiveAttributes(std::string_view, uint8_t&) {
  return 2;
}

void ArchiveChangeDirectory(std::string_view name) {
  RunError(3, SiteChangeDirectory, name);
}

void LeaveArchives() {}

bool ArchiveSearch(std::string_view, uint8_t) {
  return false;
}

bool ArchiveSearchNext() {
  return false;
}

int OpenArchiveEntry(std::string_view name, bool&) {
  RunError(2, SiteOpenText, name);
}

SmallFile ReadArchiveSmallFile(std::string_view, size_t, std::string& bytes, std::string& fault) {
  bytes.clear();
  fault = "cannot be read: No such file or directory";
  return SmallFile::Absent;
}

std::string ArchiveAbsoluteName(std::string_view name) {
  return std::string(name);
}
