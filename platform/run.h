// One run of the program as a process runs it: the command words and the settings from
// the environment, a fresh machine, the program's entry, and the way back out however
// the run ended. main calls RunProgram with the program's entry; the tests call it many
// times in one process, with the settings as plain values.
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
  int CodePage = 0;                 // ZELVIEW_CODEPAGE: the run's code page; 0 the pack's
  std::string Ignored;              // the line that says a setting was not understood
  // How many parts a regular file is read in: 0 chooses by the processors and the file's
  // size; -1 reads it in one pass, as a pipe is read. For the tests, which compare them.
  int LoaderParts = 0;
};

// The settings of the run under way, for the program to read (the loader its charset).
extern RunSettings CurrentRun;

// The settings for the values of ZELVIEW_MEMORY, ZELVIEW_LASTDIR, ZELVIEW_CHARSET and
// ZELVIEW_CODEPAGE (null when unset). A memory value that does not read as a size is
// ignored; so is a code page that is not one of the supported ones, with a line in
// Ignored that the run says on standard error.
RunSettings RunSettingsFrom(const char* memory, const char* lastdir, const char* charset = nullptr,
                            const char* codepage = nullptr);
// The same from the process's environment.
RunSettings RunSettingsFromEnvironment();

// The command-line words. Each argument the shell passes is one word (the shell has
// already split and unquoted the line); an argument with no byte above 32 is no word.
std::vector<std::string> CommandWords(int argc, char** argv);

// The program's entry (ProgramMain in shell/program.h): it puts every global of the
// program as a fresh process has it (each subsystem's record and settings, put back by
// the subsystem's own reset), runs on the words and ends through EndProgram. The
// platform is handed it rather than naming it, so that it links nothing above itself.
using ProgramEntry = void (*)(const std::vector<std::string>& words);

// One whole run: resets the machine (video memory, the CRT controller, the BIOS, the
// keyboard), the run's settings and messages, the heap, the open file and the directory
// search, runs the entry on the words, gives the display back however the run ended,
// writes the last directory, and returns the exit status (0 when the entry returns).
// The current directory is the system's and stays where a run left it, as a DOS
// program's does.
int RunProgram(ProgramEntry entry, const std::vector<std::string>& words,
               const RunSettings& settings = {});

// A message for the standard error once the display is given back at the end of this
// run.
void SayAfterRun(const std::string& text);
