// The archive drive: an archive file (ZIP, LHA, RAR, 7-Zip, tar) is a read-only folder
// tree the current directory can stand in, as it stands in a disk directory. The
// directory services, the text reader and the small-file reader ask here first, so that
// nothing above them can tell an archive from a directory.
//
// An archive is known by its name's ending (.ZIP, .LZH, .LHA, .RAR, .7Z, .TAR, .TGZ,
// .TAR.GZ, ...), on disk and inside another archive, and is then listed as a directory.
// Its entry list is read once, on entering; an entry is unpacked into memory when it is
// opened, and never onto the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/smallfile.h"

// Whether a bare name or a path is an archive by its ending.
bool IsArchiveName(std::string_view name);

// Whether name is a regular file on the disk that is an archive by its name.
bool IsArchiveFile(std::string_view name);

// Whether the way name describes passes through an archive file on the disk ("P.ZIP",
// "packs/P.ZIP/DOCS"): one that only the archive drive can go.
bool EntersArchive(std::string_view name);

// The length of the part of name that is an archive file on the disk, when a '/' and
// more follow it ("packs/P.ZIP" of "packs/P.ZIP/DOCS/A.ZEL"); 0 when there is none.
size_t ArchivePrefix(std::string_view name);

// Whether the current directory lies inside an archive.
bool InArchive();

// Whether name is served by the archive drive rather than the disk: a relative name while
// the current directory lies inside an archive, unless ".." climbs out of every archive.
bool ArchiveServes(std::string_view name);

// The name the disk knows name by: name itself, or for one that climbs out of every
// archive stood in ("../*.ZEL" at the top of one), the rest of it from the disk
// directory that holds them.
std::string DiskNameOf(std::string_view name);

// The attributes of a name inside the current archive (folders and archives 16, files
// 32), or the DOS code when it is not there (2, or 3 for a missing folder on the way).
int ArchiveAttributes(std::string_view name, uint8_t& attr);

// Changes the current directory by name: steps into a folder, a nested archive, or with
// ".." out of a folder and, at an archive's top, back to what holds it; a first step
// from the disk into an archive file enters it. A failure is a run-time failure.
void ArchiveChangeDirectory(std::string_view name);

// Back to the disk directory that holds the outermost archive.
void LeaveArchives();

// The directory search over the current archive's folder that mask names; false when
// that folder is not there (SearchError 3).
bool ArchiveSearch(std::string_view mask, uint8_t attr_set);
// The next match into FoundName and FoundAttr; false at the end.
bool ArchiveSearchNext();

// Unpacks the entry name names into an anonymous memory file and returns its descriptor
// at offset 0. An entry that unpacks past what the memory cap has left sets too_large and
// gives what was unpacked so far. Ctrl-Break stops the unpacking at once (the file is
// then short; the reader sees the break). A failure is a run-time failure.
int OpenArchiveEntry(std::string_view name, bool& too_large);

// ReadSmallFile for a name inside the current archive.
SmallFile ReadArchiveSmallFile(std::string_view name, size_t max_kib, std::string& bytes,
                               std::string& fault);

// The place name is inside the archives, for a message: the outermost archive's absolute
// disk name, then the entries and folders within it ("/packs/LOWTIDE.ZIP/DOCS/A.ZEL").
std::string ArchiveAbsoluteName(std::string_view name);
