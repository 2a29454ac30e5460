// The answers to `zelview --help`, `-h` and `--version`: a Linux user's first words to a
// new program. They are answered only when no file of that name exists, since one word
// has always been the file to view.
#include "shell/usage.h"

#include "shell/program.h"

namespace {

// A raw string, printed exactly as laid out here: the text starts right after the opening
// parenthesis, so no blank line comes first, and its last line break ends the output. The keys,
// variables and exit statuses are stated by hand, so a change to any of them elsewhere has to be
// made here too.
constexpr const char* Usage = R"(usage: zelview [FILE]
       zelview-window [FILE]
       zelview --check-art [FILE]

With one FILE, view it (PACK.ZIP/FILE: a file inside an archive); one
archive (PACK.ZIP, .LZH, .RAR, .7Z, .TAR.GZ, ...) opens the lister inside it.
With none (or two and more words), list the current directory's *.ZEL files;
the first entry, ZELINFO.ZEL, opens the pack's information page; archives are
listed and entered as directories.
zelview runs in the terminal, zelview-window in a window.
--check-art checks a pack's own screens (FILE, or ZELVIEW.ART here).

Keys
  lister      Up, Down move the bar; Enter views the file, enters the
              directory or opens the information page; M edits the file mask;
              F1 help; Esc leaves
  viewer      Up, Down one line; PgUp, PgDn 23 lines; Home the first line on
              top, End the last; S search; Tab tab width; C colours; F1 help;
              Esc back or leave
  info page   Up, Down glide one row; Esc back
  colours     Up, Down the text colour; Left, Right the background; Esc keeps
  help        Up, Down scroll; Esc closes
  prompts     the mask (M) and tab (Tab) fields start with the old text, the
              cursor on its first character, and typing inserts: End then
              Backspace, or Del, removes the old text; the search field (S)
              starts empty; Left, Right, Home, End move; Enter or Esc ends the
              edit
  everywhere  Ctrl-C or Ctrl-Break ends the run; Ctrl-Z suspends zelview

Environment
  ZELVIEW_MEMORY    memory for a file's lines, such as 512M or 2G (default 1G)
  ZELVIEW_CHARSET   cp437: every file byte for byte; utf-8: decode every file;
                    unset: a file that reads as UTF-8 is decoded
  ZELVIEW_CODEPAGE  the run's code page: 437, 737, 850, 852, 857, 865 or 866,
                    over a "codepage NNN" line in the pack's ZELVIEW.ART
  ZELVIEW_LASTDIR   a file that receives the directory the run ended in
  TERM, COLORTERM   the terminal's type and colours (zelview)
  ZELVIEW_FONT, ZELVIEW_SCALE, ZELVIEW_ASPECT
                    the window's console font, size and shape (zelview-window)

Exit status
  0           a normal run, ended with Esc
  1           no terminal (zelview), or no window or font (zelview-window)
  255         "File not found", "Insufficient memory to load", or Ctrl-C
  129, 131, 143
              SIGHUP, SIGQUIT, SIGTERM; a crash signal: 128 + its number
  2-31, 203   a failing file, directory or archive operation ("Runtime error"):
              its code

See zelview(1).
)";

}  // namespace

// An empty result means that nothing was asked, and main then goes on to RunProgram; an answer
// must therefore never be empty. main asks before the run starts, so the text goes to the standard
// output without the console being set up.
std::string UsageAnswer(const std::vector<std::string>& words) {
  // With two words or more, such as "--help x", the run starts as usual and opens the lister.
  if (words.size() != 1) return {};
  const std::string& word = words[0];
  // The match is exact and case counts, so "-H" is taken as a file to view.
  if (word != "--help" && word != "-h" && word != "--version") return {};
  // Tested only after the word has matched, so an ordinary file name costs no extra lookup here.
  // FileExists refuses directories, so a directory called "--help" does not keep the help from
  // being shown.
  if (FileExists(word)) return {};
  // ZEL_VERSION has to be a macro that expands to a string literal, since the three pieces are
  // joined at compile time.
  if (word == "--version") return "zelview " ZEL_VERSION "\n";
  return Usage;
}
