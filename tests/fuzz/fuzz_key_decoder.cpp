// libFuzzer entry point: the terminal's key decoder on arbitrary input.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzKeyDecoder(data, size);
}
