// Loader benchmark: loads the generated 100 MB file of CR LF lines into the line store
// and runs `wc -l` on the same file in the same run, and reports the ratio of their
// medians. Each load runs in a fresh process, so the cost of touching fresh memory
// (page faults) is counted as a user would pay it.
//
//   loader_bench [DIR]     generate DIR/lines100.txt when missing, then measure
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/data.h"
#include "platform/heap.h"
#include "platform/pc.h"
#include "viewer/lines.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Runs argv and returns its wall time, output thrown away.
double TimeCommand(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  auto start = Clock::now();
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  auto end = Clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return Seconds(start, end);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--touch") {
    // The floor under any loader: clearing as much fresh memory as the records take.
    size_t bytes = std::strtoull(argv[2], nullptr, 10);
    ResetPc();
    HeapStart(size_t{4} << 30);
    auto* p = static_cast<volatile char*>(HeapAllocate(bytes));
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 1;
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--load") {
    ResetPc();
    HeapStart(size_t{4} << 30);
    LineNode* head = nullptr;
    LoadTextFile(argv[2], head);
    return head ? 0 : 1;
  }
  std::string dir = argc > 1 ? argv[1] : "/tmp/zelbench";
  std::string path = dir + "/text100.txt";
  std::system(("mkdir -p '" + dir + "'").c_str());
  bench::GenerateLines(path, size_t{100} << 20);
  TimeCommand({"cat", path});  // into the page cache
  std::string self = "/proc/self/exe";
  char exe[4096];
  ssize_t n = readlink(self.c_str(), exe, sizeof exe - 1);
  if (n <= 0) return 1;
  exe[n] = 0;
  // The records of this file, one per line, as the cap counts them.
  ResetPc();
  HeapStart(size_t{4} << 30);
  LineNode* head = nullptr;
  LoadTextFile(path, head);
  std::string recordBytes = std::to_string(HeapUsed());
  std::vector<double> wc, cat, load, touch;
  for (int rep = 0; rep < 9; ++rep) {
    wc.push_back(TimeCommand({"wc", "-l", path}));
    cat.push_back(TimeCommand({"cat", path}));
    load.push_back(TimeCommand({exe, "--load", path}));
    touch.push_back(TimeCommand({exe, "--touch", recordBytes}));
  }
  double w = Median(wc), c = Median(cat), l = Median(load), t = Median(touch);
  std::printf("file: %s (100 MiB, CR LF lines of 20-200 bytes)\n", path.c_str());
  std::printf("wc -l      %7.1f ms\n", w * 1000);
  std::printf("cat        %7.1f ms\n", c * 1000);
  std::printf("zelview    %7.1f ms  (load into the line store, whole process)\n", l * 1000);
  std::printf("fresh mem  %7.1f ms  (only touching the %s MB the records take)\n", t * 1000,
              std::to_string(std::stoull(recordBytes) >> 20).c_str());
  std::printf("ratio load / wc -l: %.2f (goal at most 1.50)\n", l / w);
  return 0;
}
