// The archive drive's fuzz target: arbitrary bytes as an archive on the disk, entered,
// every folder listed and every entry read, an archive inside it entered too.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "platform/dirsearch.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/pc.h"
#include "tests/fuzz/targets.h"

namespace {

// The cap every entry must stay under: a bomb must end as too large, not fill memory.
constexpr size_t FuzzCap = size_t{8} << 20;

void Check(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "archive: %s%s%s\n", what.c_str(), FindingContext.empty() ? "" : ", in ",
               FindingContext.c_str());
  std::abort();
}

// The listed names of the current folder.
std::vector<std::pair<std::string, uint8_t>> ListHere() {
  std::vector<std::pair<std::string, uint8_t>> found;
  for (FindFirstEntry("*.*", 63); SearchError == 0; FindNextEntry()) {
    found.emplace_back(FoundName, FoundAttr);
    const std::string& name = FoundName;
    Check(name.find('/') == std::string::npos, "a listed name holds a slash: " + name);
    for (char c : name) Check(static_cast<uint8_t>(c) >= 32 && c != 127, "a control byte listed");
    if (FoundAttr != AttrDirectory) Check(name != "." && name != "..", "a file named " + name);
  }
  Check(SearchEnded(), "a search of an archive folder failed");
  return found;
}

void ReadAll(const std::string& name) {
  TextFile file;
  OpenTextFile(file, name);
  uint64_t total = 0;
  while (RefillTextBuffer(file)) {
    total += file.Size - file.Pos;
    file.Pos = file.Size;
  }
  Check(total <= FuzzCap, "an entry gave more than the memory cap");
  CloseTextFile(file);
}

// Lists the folder, reads each file and walks into each folder and archive, depth levels
// down at most; each step that ends the run ends only that step.
void Walk(int depth) {
  for (const auto& [name, attr] : ListHere()) {
    if (name == "." || name == "..") continue;
    try {
      if (attr == AttrDirectory) {
        if (depth == 0) continue;
        ChangeDirectory(name);
        Walk(depth - 1);
        ChangeDirectory("..");
      } else {
        ReadAll(name);
      }
    } catch (const ProgramEnd& end) {
      Check(end.Status != 0, "a step ended the run as a success");
      return;  // where the drive stands now is not known to this walk
    }
  }
}

std::string FuzzDir() {
  static std::string dir;
  if (dir.empty()) {
    char templ[] = "/tmp/zelfuzz-archive-XXXXXX";
    const char* made = mkdtemp(templ);
    if (!made) std::abort();
    dir = made;
  }
  return dir;
}

}  // namespace

int FuzzArchive(const uint8_t* data, size_t size) {
  std::string path = FuzzDir() + "/FUZZ.ZIP";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  close(fd);
  ResetPc();
  HeapStart(FuzzCap);
  // Entered from its own directory, which the drive then stands in, and the process's
  // directory put back after, so that the fuzzer's relative paths stay good.
  int before = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (before < 0 || chdir(FuzzDir().c_str()) != 0) std::abort();
  try {
    ChangeDirectory("FUZZ.ZIP");
    Check(InArchive(), "an archive was entered and is not stood in");
    Walk(2);
  } catch (const ProgramEnd& end) {
    Check(end.Status != 0, "entering ended the run as a success");
  }
  ReleaseFiles();
  Check(!InArchive(), "the run's end left the archive entered");
  if (fchdir(before) != 0) std::abort();
  close(before);
  return 0;
}
