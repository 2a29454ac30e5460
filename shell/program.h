// The program's entry, its two modes and its shut-down: the top floor, which starts
// the lister or the viewer. Each setting lives with its owner (the viewer's colours and
// tab width in viewer/, the mask in lister/).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/heap.h"

extern int StartupMode;
extern HeapMarkValue HeapMark;

// True when name, taken exactly as typed, is there and is neither a directory nor a
// volume label: the test the one-word command line must pass before it is viewed.
bool FileExists(std::string_view name);

// The entry that RunProgram (platform/run.h) is handed: first every global of the
// program as a fresh process has it, then the run on the command words. It ends only
// through EndProgram.
[[noreturn]] void ProgramMain(const std::vector<std::string>& words);

// zelview --check-art [FILE]: reads FILE (the current directory's ZELVIEW.ART when
// empty) as a pack's own screens would be read, without running. Says what it holds on
// the standard output and returns 0, or says what is wrong on the standard error, as a
// run would, and returns 1.
int CheckArt(const std::string& path);
