// The fuzz targets as plain functions, so that the libFuzzer entry points and the replay
// test of the ordinary test run share one body each. Every target checks its own
// invariants and aborts with a message on stderr when one fails; an input that makes a
// target abort is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Said with every finding: which input was running, when the caller knows.
extern std::string FindingContext;

// The bytes after the first two as a file's content through the loader, the chain
// checked against an independent reading of the same bytes; the first two pick the
// number of parts the file is read in and the reader's block size.
int FuzzLoader(const uint8_t* data, size_t size);

// The first byte chooses the destination row, the next two the length; the rest is the
// crunched source, of exactly that length.
int FuzzUncrunch(const uint8_t* data, size_t size);

// The bytes in chunks with time gaps, each chunk led by one byte that gives its length
// and the gap before it.
int FuzzKeyDecoder(const uint8_t* data, size_t size);

// The bytes as a console font file: refused with a reason and the font untouched, or
// read with a sane count of missing glyphs.
int FuzzFont(const uint8_t* data, size_t size);

// The bytes as a pack's ZELVIEW.ART: refused with a one-line reason, or read into
// screens that write only the rows of their places and decode to the cells read.
int FuzzArt(const uint8_t* data, size_t size);

// The bytes through the safe form of messages; split at NULs and slashes, a mask and
// then the names of one list, each shown in the lister, matched against the mask and
// named in a run-time failure's line: every shown name at most 12 bytes, no control
// byte, none like another; no message with a control character.
int FuzzNames(const uint8_t* data, size_t size);

// The bytes as a key script for two whole runs on the headless front end, one in the
// lister and one in the viewer, inside the fixture directory. Does nothing until
// EnterProgramFixture has succeeded.
int FuzzProgram(const uint8_t* data, size_t size);

// The bytes as an archive file on the disk: entered, every folder listed, every entry
// read and the archives in it entered, two levels down, under a small memory cap; every
// fault ends as a run-time failure or "too large", never with more than the cap.
int FuzzArchive(const uint8_t* data, size_t size);

// The key script's escape byte: the byte after it is an extended key's scan code.
inline constexpr uint8_t ScriptExtendedByte = 0;
// The byte that stands for Ctrl-Break in a key script.
inline constexpr uint8_t ScriptBreakByte = 3;

// Writes the small pack the program target runs over into dir (which must exist).
void WriteProgramFixture(const std::string& dir);

// Writes the fixture into dir (made if missing); from then on each FuzzProgram run has
// dir as the process's root directory, so that no directory change or mask leads the
// program anywhere else, and the root and the current directory are put back after it.
// Returns false, having said why on stderr, when the process may not change its root
// (it is not root).
bool PrepareProgramFixture(const std::string& dir);
