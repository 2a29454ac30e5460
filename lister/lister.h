// The lister: the entry list of the current directory and the window it is shown in.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/counted.h"

struct DirNode {
  Counted<20> Name;
  uint8_t Attr;
  uint32_t Index;
  DirNode* Next;
  DirNode* Prev;
};

DirNode* BuildDirList(std::string_view mask);
void RunLister(DirNode* head, int left, int top, int right, int bottom);
