// The lister. Until it is built, lister mode shows nothing and goes straight to the
// exit screen.
#include "lister/lister.h"

DirNode* BuildDirList(std::string_view) {
  return nullptr;
}

void RunLister(DirNode*, int, int, int, int) {}
