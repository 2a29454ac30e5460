// Opening text files: the user's own terminal is refused, whatever it is called.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace {

// What opening name gives: "open", or the run's end as status, report and reason line.
std::string OpenOutcome(const std::string& name) {
  TextFile file;
  try {
    OpenTextFile(file, name);
  } catch (const ProgramEnd& end) {
    return std::to_string(end.Status) + " " + end.Report + end.Detail;
  }
  CloseTextFile(file);
  return "open";
}

// A new pseudo-terminal; its other end's name goes to name, and the caller keeps the
// returned descriptor so that the terminal stays.
int NewTerminal(std::string& name) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  name = ptsname(master);
  return master;
}

// In a child of its own session, where the terminal becomes the keyboard (the
// controlling terminal, or standard input of a run that has none), the outcome of
// opening each name, one per line.
std::string OutcomesAsKeyboard(const std::string& terminal, bool controlling,
                               const std::vector<std::string>& names) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    setsid();
    int fd = open(terminal.c_str(), O_RDWR | (controlling ? 0 : O_NOCTTY));
    if (fd < 0) _exit(2);
    dup2(fd, STDIN_FILENO);
    std::string said;
    for (const std::string& name : names) said += OpenOutcome(name) + "|";
    ssize_t ignored = write(out[1], said.data(), said.size());
    (void)ignored;
    _exit(0);
  }
  close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return said;
}

TEST(OpenTextFile, RefusesTheKeyboardsTerminalByAnyName) {
  std::string terminal;
  int master = NewTerminal(terminal);
  ASSERT_GE(master, 0);
  auto refused = [](const std::string& name) {
    return "5 Runtime error 005 at 1000:0001.\nzelview: " + name + ": Device or resource busy\n|";
  };
  // The controlling terminal: as /dev/tty, by its own name, and through standard input.
  EXPECT_EQ(OutcomesAsKeyboard(terminal, true, {"/dev/tty", terminal, "/proc/self/fd/0"}),
            refused("/dev/tty") + refused(terminal) + refused("/proc/self/fd/0"));
  // A run without a controlling terminal reads its keys from standard input.
  EXPECT_EQ(OutcomesAsKeyboard(terminal, false, {terminal}), refused(terminal));
  // Any other terminal is a device like another, read as one.
  EXPECT_EQ(OpenOutcome(terminal), "open");
  close(master);
}

}  // namespace
