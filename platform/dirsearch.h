// DOS-like directory services over POSIX: attributes, the directory search with 8.3
// wildcards, the current directory, and the DOS error codes of a failure.
#pragma once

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
// SearchError to the DOS code that ended the search: 18 when no more entries, 3 when
// the directory is not there, another code when it could not be read (5 access denied,
// 4 no handle left, 30 a read error).
void FindFirstEntry(std::string_view mask, uint8_t attr_set);
void FindNextEntry();
void EndSearch();
// Ends the search and forgets it: the search's state as a fresh process has it.
void ResetSearch();
extern uint16_t SearchError;
// True when SearchError says the search ended as searches do (no more entries, no such
// file or path) rather than failed.
bool SearchEnded();
extern std::string FoundName;  // the name as the file system stores it
extern uint8_t FoundAttr;
// The directory the search reads ("." for the current one), and the errno of the
// failure that set SearchError, for the line that says which directory failed and why.
extern std::string SearchDirectory;
extern int SearchErrno;

// Makes name (a directory, or an archive, platform/archive.h) the current directory; a
// failure is a run-time failure.
void ChangeDirectory(std::string_view name);
