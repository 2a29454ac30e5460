// The current directory over POSIX: see curdir.h.
#include "platform/curdir.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/archive.h"

std::string CurrentDirectory(int& error) {
  // A path has no fixed longest length: the buffer grows until the name fits.
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) {
      error = 0;
      return buffer.data();
    }
    if (errno != ERANGE) {
      error = errno;
      return {};
    }
    buffer.resize(buffer.size() * 2);
  }
}

int SetCurrentDirectory(std::string_view path) {
  // A disk directory named outright leaves any archive the run stood in.
  LeaveArchives();
  std::string name(path);
  return chdir(name.c_str()) == 0 ? 0 : errno;
}

std::string AbsoluteName(std::string_view name) {
  if (ArchiveServes(name)) return ArchiveAbsoluteName(name);
  std::string path = DiskNameOf(name);
  if (path.empty() || path[0] == '/') return path;
  int error = 0;
  std::string dir = CurrentDirectory(error);
  if (dir.empty()) return path;
  // The directory itself (a failed search of ".") is named as the directory, not "dir/.".
  return path == "." ? dir : dir + "/" + path;
}
