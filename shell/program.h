// The program's entry (ProgramMain, see platform/run.h), its two modes and its
// shut-down, and the program-wide settings the lister, the viewer and the dialogs share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/counted.h"
#include "platform/heap.h"

struct LineNode;
struct DirNode;

extern int StartupMode;
extern HeapMarkValue HeapMark;
extern uint8_t ViewerFore;
extern uint8_t ViewerBack;
extern uint8_t TabSize;
extern Text255 FileMask;
extern LineNode* LinesHead;
extern DirNode* DirHead;

// zelview --check-art [FILE]: reads FILE (the current directory's ZELVIEW.ART when
// empty) as a pack's own screens would be read, without running. Says what it holds on
// the standard output and returns 0, or says what is wrong on the standard error, as a
// run would, and returns 1.
int CheckArt(const std::string& path);
