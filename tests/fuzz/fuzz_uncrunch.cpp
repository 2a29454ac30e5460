// libFuzzer entry point: the screen decoder on arbitrary bytes and lengths.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzUncrunch(data, size);
}
