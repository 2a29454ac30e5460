// Replays every seed and every regression input of the fuzz targets through the target
// functions, so that the ordinary test run keeps each finding fixed. A finding aborts
// the test executable with the target's message and the input's file name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/targets.h"

namespace {

namespace fs = std::filesystem;

struct Input {
  std::string Name;
  std::vector<uint8_t> Bytes;
};

// The files of corpus/<target> and regressions/<target>, in name order.
std::vector<Input> InputsOf(const std::string& target) {
  std::vector<Input> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    fs::path dir = fs::path(ZEL_FUZZ_DIR) / kind / target;
    std::error_code error;
    if (!fs::is_directory(dir, error)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      Input input{entry.path().string(), {std::istreambuf_iterator<char>(in), {}}};
      inputs.push_back(std::move(input));
    }
  }
  std::sort(inputs.begin(), inputs.end(),
            [](const Input& a, const Input& b) { return a.Name < b.Name; });
  return inputs;
}

void Replay(const std::string& target, int (*run)(const uint8_t*, size_t)) {
  std::vector<Input> inputs = InputsOf(target);
  ASSERT_FALSE(inputs.empty()) << "no inputs for " << target;
  for (const Input& input : inputs) {
    FindingContext = input.Name;
    run(input.Bytes.data(), input.Bytes.size());
  }
  FindingContext.clear();
}

TEST(FuzzReplay, EachTargetOverItsInputs) {
  Replay("loader", FuzzLoader);
  Replay("uncrunch", FuzzUncrunch);
  Replay("key_decoder", FuzzKeyDecoder);
  Replay("font", FuzzFont);
  Replay("art", FuzzArt);
  Replay("names", FuzzNames);
  Replay("archive", FuzzArchive);
}

// Each run of the program target has the fixture as its root directory only while it
// runs, so it replays in this process like the others.
TEST(FuzzReplay, ProgramInFixture) {
  if (geteuid() != 0) GTEST_SKIP() << "the program target needs root to chroot";
  char dir_template[] = "/tmp/zelreplay-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::string fixture = dir_template;
  ASSERT_TRUE(PrepareProgramFixture(fixture));
  Replay("program", FuzzProgram);
  fs::remove_all(fixture);
}

}  // namespace
