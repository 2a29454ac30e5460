// The zelview executable's entry; the front end is whichever one the executable links.
#include "shell/program.h"

int main(int argc, char** argv) {
  return RunProgram(CommandWords(argc, argv));
}
