// libFuzzer entry point: the art reader on arbitrary bytes, as a pack's ZELVIEW.ART.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzArt(data, size);
}
