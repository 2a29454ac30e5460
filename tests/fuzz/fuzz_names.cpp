// libFuzzer entry point: names as the lister shows them and matches them against a
// mask, and every text through the safe form of messages.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzNames(data, size);
}
