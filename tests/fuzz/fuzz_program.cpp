// libFuzzer entry point: the whole program on the headless front end, driven by
// arbitrary key streams inside a small fixture directory that each run has as its root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The fixture is made where ZEL_FUZZ_FIXTURE says (tests/fuzz/run.sh gives each run a
  // fresh one), else under the current directory.
  const char* dir = std::getenv("ZEL_FUZZ_FIXTURE");
  PrepareProgramFixture(dir && *dir ? dir : "zelfixture");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzProgram(data, size);
}
