// The line store: the lines of the file being viewed, in file order, numbered from 1,
// walked by their neighbours. For a regular file the store keeps only where each line
// starts and makes a line's 80 bytes from the file when the viewer draws it or the search
// reads it; a pipe or a device, which cannot be read twice, keeps each line's kept bytes.
// The memory cap still counts every line as the full record the program was written
// with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/counted.h"
#include "platform/files.h"

// One line of the store: the low 16 bits of where its bytes begin (in the file, or among
// a pipe's kept bytes); the part of the store it lies in knows the rest.
struct LineNode {
  uint16_t Start;
};

// What the memory cap counts for each line: one record as the program kept it, the line's
// first 80 bytes with their length byte, its number and its two links.
inline constexpr size_t LineRecordBytes = 104;

// The first and the last line of the file being viewed; LoadTextFile sets both.
extern LineNode* LinesHead;
extern LineNode* LinesTail;

// The line after line, or null after the last; the line before it, or null before the
// first; its number, 1 for the first line.
LineNode* NextLine(const LineNode* line);
LineNode* PrevLine(const LineNode* line);
uint32_t LineNumber(const LineNode* line);

// The line's first 80 bytes, without its line end (80 characters, in a file read as
// UTF-8), made from the file as it now is: the bytes at the line's place when it was
// loaded, cut at the first line end among them, and none past where the file now ends.
// Valid until the next call. A read error is a run-time failure.
std::string_view LineText(const LineNode* line);

// Reads one line into text by the loader's rules (a carriage return, a lone line feed
// or CR LF ends a line; byte 26 ends the file; bytes past the 80th are skipped).
void ReadTextLine(TextFile& file, Counted<80>& text);

// True when no byte remains or the next byte is 26.
bool AtTextEnd(TextFile& file);

// Puts the store as a fresh run has it: no lines, nothing held.
void ResetLineStore();

// Loads the file name denotes into the store; its first line goes to head. A file too
// large for the heap ends the run with "Insufficient memory to load : '".
//
// A regular file is read in parts at once, on as many processors as its size is worth
// (RunSettings.LoaderParts), each part up to the length the file had when it was opened:
// a part finds the line starts in its share of the file, and the load then joins the
// parts. The file stays open while its lines are viewed. A pipe or a device is read in
// one pass, in order, and the heap asked before every line after the first whether one
// more record fits.
void LoadTextFile(std::string_view name, LineNode*& head);

// Gives back what the store holds beyond the heap's count: the file and the lines'
// places. The lines are gone; the caller releases the heap to its mark.
void ReleaseLines();
