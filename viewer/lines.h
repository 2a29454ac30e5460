// The line store: the viewed file as a chain of LineNode records, one per line, read in
// one pass before the viewer draws anything.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/counted.h"
#include "platform/files.h"

struct LineNode {
  Counted<80> Text;  // the line's first 80 bytes, without its line end
  uint32_t Number;   // 1 for the first line; 32 bits, so any file's lines count right
  LineNode* Next;
  LineNode* Prev;
};

// Reads one line into text by the loader's rules (a carriage return, a lone line feed
// or CR LF ends a line; byte 26 ends the file; bytes past the 80th are skipped).
void ReadTextLine(TextFile& file, Counted<80>& text);

// True when no byte remains or the next byte is 26.
bool AtTextEnd(TextFile& file);

// The chain of the file being viewed: its first and last records. LoadTextFile sets
// both, so that the viewer need not walk a long chain to find its end.
extern LineNode* LinesHead;
extern LineNode* LinesTail;
// Puts both as a fresh run has them: no chain.
void ResetLineStore();

// Reads the file name denotes into a new chain whose first record goes to head. A file
// too large for the heap ends the run with "Insufficient memory to load : '".
//
// A pipe or a device is read in one pass, in order. A regular file is read in parts at
// once, on as many processors as its size is worth: each part begins at a line start,
// one pass counts the lines of every part, the records are taken from the heap in one
// block, and a second pass fills each part's records in place, numbered and linked.
void LoadTextFile(std::string_view name, LineNode*& head);

// How many parts a regular file is read in: 0 chooses by the processors and the file's
// size; -1 reads it in one pass, as a pipe is read. For the tests, which compare the two.
extern int LoaderParts;
