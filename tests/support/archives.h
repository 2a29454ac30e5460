// Archives made by the tests: ZIP files built byte by byte (so that a name's flag, a
// method, a claimed size or an encryption bit can be anything), and archives of a
// directory in the formats libarchive writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
  std::string Name;   // the stored bytes of the name
  std::string Data;   // the unpacked bytes
  bool Utf8 = false;  // the UTF-8 flag
  bool Deflate = false;
  bool Encrypted = false;    // only the flag: the data stays as it is
  uint16_t Method = 0xFFFF;  // a method of its own in place of stored or deflate
  int64_t ClaimedSize = -1;  // an unpacked size of its own in the headers
};

// The bytes of a ZIP archive of members, each with a local header and a central one.
std::string ZipBytes(const std::vector<ZipMember>& members);

// Writes an archive of every file and folder under dir (their names relative to it, in
// the directory's own order) to path, in format ("zip", "7zip", "ustar" with gzip when
// path ends ".gz", or "lha" through the lha tool); empty, or what failed.
std::string ArchiveDirectory(const std::string& dir, const std::string& path,
                             const std::string& format);

// Whether ArchiveDirectory can write "lha" (Debian's jlha-utils is installed).
bool CanWriteLha();

// Writes an archive of files (name, bytes) to path in format, as ArchiveDirectory does.
std::string ArchiveFiles(const std::vector<std::pair<std::string, std::string>>& files,
                         const std::string& path, const std::string& format);
