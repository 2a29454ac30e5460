// The zelview executable's entry; the front end is whichever one the executable links.
#include <string_view>

#include "platform/output.h"
#include "platform/run.h"
#include "shell/program.h"
#include "shell/usage.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--check-art") {
    if (argc > 3) {
      WriteStderr("usage: zelview --check-art [FILE]\n");
      return 1;
    }
    return CheckArt(argc == 3 ? argv[2] : "");
  }
  std::vector<std::string> words = CommandWords(argc, argv);
  std::string answer = UsageAnswer(words);
  if (!answer.empty()) return WriteStdout(answer) ? 0 : 1;
  return RunProgram(ProgramMain, words, RunSettingsFromEnvironment());
}
