// One run of the program as a process runs it: the command words and the settings from
// the environment, a fresh machine, the program's entry, and the way back out however
// the run ended. main calls RunProgram; the tests call it many times in one process,
// with the settings as plain values.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/heap.h"

// The run's settings. The decisions are pure functions of the environment's strings.
struct RunSettings {
  size_t HeapCap = DefaultHeapCap;  // ZELVIEW_MEMORY
  std::string LastDirFile;          // ZELVIEW_LASTDIR: receives the directory the run ended in
  std::string Charset;              // ZELVIEW_CHARSET: how the loader reads files
  // How many parts a regular file is read in: 0 chooses by the processors and the file's
  // size; -1 reads it in one pass, as a pipe is read. For the tests, which compare them.
  int LoaderParts = 0;
};

// The settings of the run under way, for the program to read (the loader its charset).
extern RunSettings CurrentRun;

// The settings for the values of ZELVIEW_MEMORY, ZELVIEW_LASTDIR and ZELVIEW_CHARSET
// (null when unset). A memory value that does not read as a size is ignored.
RunSettings RunSettingsFrom(const char* memory, const char* lastdir, const char* charset = nullptr);
// The same from the process's environment.
RunSettings RunSettingsFromEnvironment();

// The command-line words. Each argument the shell passes is one word (the shell has
// already split and unquoted the line); an argument with no byte above 32 is no word.
std::vector<std::string> CommandWords(int argc, char** argv);

// One whole run: resets the machine and the program's state, runs the program on the
// words, gives the display back however the run ended, writes the last directory, and
// returns the exit status.
int RunProgram(const std::vector<std::string>& words, const RunSettings& settings = {});

// A message for the standard error once the display is given back at the end of this
// run.
void SayAfterRun(const std::string& text);

// Defined by the program. ResetProgram puts every global of the program as a fresh
// process has it (zero); ProgramMain is its entry, which ends only through EndProgram.
void ResetProgram();
[[noreturn]] void ProgramMain(const std::vector<std::string>& words);
