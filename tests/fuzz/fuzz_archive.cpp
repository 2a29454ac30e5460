// libFuzzer entry point: the archive drive on arbitrary bytes as an archive.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzArchive(data, size);
}
