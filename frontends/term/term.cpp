// The terminal front end of zelview: raw mode, the alternate screen, the key wait,
// signals, and giving the terminal back on every way out.
//
// The emulated PC hands over whole frames; the cell writer (writer.cpp) turns each one
// into the bytes that change what the terminal shows, sent in one write. Keys are read
// with poll when the program waits and decoded by keys.cpp; the wait also watches a
// pipe that the signal handlers (signals.cpp) write to, so Ctrl-C from another process,
// a resize or a resume wakes it. Nothing here spins: every wait sleeps in the kernel.
//
// Ways out, and what gives the terminal back on each:
// - FrontClose, on every end the program itself takes (normal end, the fatal
//   messages, a run-time failure, Ctrl-C): it restores the settings, leaves the
//   alternate screen and prints the last picture onto the normal screen;
// - every signal whose default action ends the process (SIGTERM, SIGHUP, SIGQUIT, the
//   crash signals, SIGPIPE, SIGXCPU, the real-time ones, ...): the handler writes bytes
//   made ready in advance (the give-back sequence and the last picture, double-buffered so
//   the handler never reads one half-built), restores the settings with tcsetattr,
//   and lets the signal's default action end the process;
// - a write or read that fails because the terminal went away: as SIGHUP;
// - exit() from anywhere else: an atexit handler closes as FrontClose would.
// Ctrl-Z and SIGTSTP give the terminal back and stop; SIGCONT takes it again and
// paints the whole picture anew.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontends/shared/output.h"
#include "frontends/shared/wait.h"
#include "frontends/term/caps.h"
#include "frontends/term/keys.h"
#include "frontends/term/notice.h"
#include "frontends/term/ready.h"
#include "frontends/term/signals.h"
#include "frontends/term/writer.h"
#include "platform/frontend.h"
#include "platform/utf8.h"

namespace {

constexpr int In = 0;
constexpr int Out = 1;
constexpr Instant BeepGapMicros = 100000;

// ---------------------------------------------------------------------------------
// State

bool CapsRead = false;
TermCaps Caps;
WriterOptions Writing;

bool Open = false;  // between a FrontOpen that worked and FrontClose
KeyDecoder Keys;
KeyWait Wait;
bool KeysClosed = false;  // the program has read its last key
TermScreen Shown;
Frame Last;
bool HaveLast = false;
int TermRows = ScreenRows;
int TermCols = ScreenCols;
bool Small = false;  // too small for the picture: the notice shows instead

// The teletype, before the display is taken: stdout when it is a terminal, else stderr.
int TeletypeFd = -1;
bool TeletypeTerminal = false;
bool TeletypeColor = false;
int TeletypeAttr = -1;  // the colour last sent, -1 none
std::string TeletypeText;

BellPace Bell;

// ---------------------------------------------------------------------------------
// Output

void TerminalGone();

// Writes all of bytes to fd. A terminal that can take no more (hung up, gone) ends
// the run as a hang-up would; on anything else the rest is dropped.
void WriteAll(int fd, std::string_view bytes, bool terminal) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, -1);
      continue;
    }
    if (terminal) TerminalGone();
    return;
  }
}

// A frame goes out whole: a stop in the middle would leave the rest of it to land on
// the shell's screen.
void Send(std::string_view bytes) {
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &before);
  WriteAll(Out, bytes, true);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// ---------------------------------------------------------------------------------
// The display

void ReadCaps() {
  if (CapsRead) return;
  Caps = ReadTermCaps(isatty(Out) ? Out : In);
  CapsRead = true;
}

// TERM as it can be shown in a message: a control byte in it shows as "?".
std::string ShownTerm() {
  const char* term = std::getenv("TERM");
  return MessageText(term ? term : "");
}

void QuerySize() {
  winsize size{};
  if (ioctl(Out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    TermRows = size.ws_row;
    TermCols = size.ws_col;
  }
  Small = TermRows < ScreenRows || TermCols < ScreenCols;
  Writing.Depth = Caps.Depth;
  Writing.Erase = Caps.Erase;
  Writing.EraseChars = Caps.EraseChars;
  Writing.Scroll = Caps.Scroll;
  Writing.Width = TermCols;
  Writing.Hide = Caps.Hide;
  Writing.Show = Caps.Show;
}

// The bytes that leave frame readable once the terminal is given back.
std::string ClosingPicture(const Frame& frame) {
  // Without an alternate screen the picture is on the normal screen already; drawing
  // it again from the top leaves the cursor where the prompt belongs.
  std::string bytes = Caps.Enter.empty() ? "\x1b[H\x1b[2J" : "";
  return bytes + ExitPicture(frame, Caps.Depth, TermCols);
}

// Makes the last picture ready for a signal handler.
void PreparePicture(const Frame& frame) {
  ReadyPicture(ClosingPicture(frame));
}

// The notice shown instead of the picture, on a cleared screen.
std::string NoticeBytes() {
  std::vector<std::string> lines = NoticeLines(TermCols, TermRows);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += "\x1b[" + std::to_string(i + 1) + "H" + lines[i];
  out += Caps.Hide;
  return out;
}

// The bytes that paint the whole display anew: the screen cleared, then the last
// picture, or the notice when the terminal is too small for it.
std::string RepaintBytes() {
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  ForgetScreen(Shown);
  if (Small) {
    out += NoticeBytes();
  } else if (HaveLast) {
    out += UpdateScreen(Shown, Last, Writing);
  }
  return out;
}

void RawMode() {
  termios raw = Saved;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  Raw = 1;
  tcsetattr(In, TCSADRAIN, &raw);
}

// Takes the terminal: raw mode, alternate screen, everything painted.
void TakeTerminal() {
  RawMode();
  QuerySize();
  if (HaveLast) PreparePicture(Last);
  Send(TakeOverBytes(Caps) + RepaintBytes());
}

// Acts on what the signal handlers asked for: a resume takes the terminal again, a
// new size repaints everything.
void HandleSignals() {
  if (!Open) return;
  if (ResumePending) {
    ResumePending = 0;
    ResizePending = 0;
    TakeTerminal();
    return;
  }
  if (ResizePending && Raw) {
    ResizePending = 0;
    int rows = TermRows, cols = TermCols;
    QuerySize();
    if (rows == TermRows && cols == TermCols) return;
    if (HaveLast) PreparePicture(Last);
    Send(RepaintBytes());
  }
}

// Ctrl-Z: stops the whole job, as the terminal itself would have; the SIGTSTP handler
// gives the terminal back first.
void Suspend() {
  if (StopAllowed) kill(0, SIGTSTP);
}

void GiveBackTerminal(const Frame* last) {
  sigset_t before = BlockSignals();
  std::string out = GiveBackBytes(Caps);
  if (last) out += ClosingPicture(*last);
  // Also after a stop that gave the terminal back already, so the picture is left.
  Send(out);
  // After the last key the program read, what was typed is the shell's: a user who
  // leaves with Esc and types the next command at once keeps it. Any other end throws
  // away what was typed for the program.
  tcsetattr(In, KeysClosed ? TCSADRAIN : TCSAFLUSH, &Saved);
  Raw = 0;
  Open = false;
  RemoveHandlers();
  for (int& fd : WakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  UnblockSignals(before);
}

// The terminal went away: nothing can be shown any more, so the run ends as a hang-up
// ends it.
void TerminalGone() {
  Raw = 0;
  tcsetattr(In, TCSANOW, &Saved);
  Reraise(SIGHUP);
  _exit(128 + SIGHUP);
}

void CloseAtExit() {
  Closing end;
  end.Last = HaveLast ? &Last : nullptr;
  if (Open) FrontClose(end);
}

// ---------------------------------------------------------------------------------
// Keys

void DrainWakePipe() {
  char bytes[64];
  while (read(WakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Sleeps until bytes arrive, a signal wakes the wait, or until passes.
void WaitInput(Instant until) {
  pollfd fds[2] = {{In, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
  if (KeysClosed) fds[0].fd = -1;  // the keys typed now are the shell's
  timespec limit{};
  timespec* timeout = nullptr;
  if (until != Forever) {
    limit = SpanOf(until - FrontNow());
    timeout = &limit;
  }
  int n = ppoll(fds, 2, timeout, nullptr);
  if (n <= 0) return;  // the time is up, or a signal came (its flag is set)
  if (fds[1].revents & POLLIN) DrainWakePipe();
  if (fds[0].revents & POLLIN) {
    char bytes[4096];
    ssize_t got = read(In, bytes, sizeof bytes);
    if (got > 0) {
      FeedKeys(Keys, std::string_view(bytes, static_cast<size_t>(got)), FrontNow());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      TerminalGone();
    }
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    TerminalGone();
  }
}

void SleepUntil(Instant deadline) {
  while (FrontNow() < deadline) {
    timespec limit{};
    timespec* timeout = nullptr;
    if (deadline != Forever) {
      Instant left = deadline - FrontNow();
      if (left <= 0) return;
      limit = SpanOf(left);
      timeout = &limit;
    }
    ppoll(nullptr, 0, timeout, nullptr);
  }
}

// Takes in what arrived for the key wait: a Ctrl-C from a signal, else the next key
// decoded, one at a time as the program reads them (a Ctrl-Z stops the program when
// the keys typed before it have been read). Keys are hidden while the notice shows.
void TakeIn() {
  for (;;) {
    HandleSignals();
    if (InterruptPending) {
      InterruptPending = 0;
      Wait.Keys.push_back(KeyEvent{0, 0, true});
      return;
    }
    DecodedKey decoded;
    if (TakeKey(Keys, decoded)) {
      if (decoded.Suspend) {
        Suspend();
        continue;
      }
      // While the notice shows, the picture is hidden: a key would act on what the
      // user cannot see. Only Ctrl-C still ends the run.
      if (Small && !decoded.Key.Break) continue;
      Wait.Keys.push_back(decoded.Key);
      return;
    }
    KeyTimeout(Keys, FrontNow());
    if (Keys.Ready.empty()) break;
  }
  WakeBy(Wait, KeyWaitEnd(Keys));
}

// ---------------------------------------------------------------------------------
// The teletype

void FlushTeletype() {
  if (TeletypeText.empty()) return;
  WriteAll(TeletypeFd, TeletypeText, false);
  TeletypeText.clear();
}

}  // namespace

Instant FrontNow() {
  return MonotonicMicros();
}

bool FrontOpen() {
  if (Open) return true;
  FlushTeletype();
  if (!isatty(In) || !isatty(Out)) {
    std::fputs("zelview: standard input and output must be a terminal\n", stderr);
    return false;
  }
  if (tcgetattr(In, &Saved) != 0) {
    std::fputs("zelview: the terminal's settings cannot be read\n", stderr);
    return false;
  }
  ReadCaps();
  if (!Caps.Placeable) {
    std::fprintf(stderr, "zelview: this terminal (TERM=%s) cannot place the cursor\n",
                 ShownTerm().c_str());
    return false;
  }
  ReadyGiveBack(GiveBackBytes(Caps));
  if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) WakePipe[0] = WakePipe[1] = -1;
  Keys = KeyDecoder{};
  Keys.Strings = Caps.Keys;
  ResizePending = 0;
  ResumePending = 0;
  InterruptPending = 0;
  static bool at_exit = false;
  if (!at_exit) at_exit = std::atexit(CloseAtExit) == 0;

  sigset_t before = BlockSignals();
  InstallHandlers();
  Open = true;
  TakeTerminal();
  UnblockSignals(before);
  return true;
}

void FrontPresent(const Frame& frame, const uint8_t*) {
  Last = frame;
  HaveLast = true;
  if (!Open) return;
  PreparePicture(frame);
  HandleSignals();
  if (!Raw || Small) return;
  Send(UpdateScreen(Shown, frame, Writing));
}

KeyRead FrontReadKey(KeyEvent& key, Instant deadline) {
  if (!Open) {
    SleepUntil(deadline);
    return KeyRead::TimeUp;
  }
  // With a deadline of Forever the program now waits for a key; once everything is out
  // and only a key can move it on (no timer of the key decoder's either), a test
  // harness may look.
  return WaitForKey(Wait, deadline, key, TakeIn, [](Instant until) {
    if (until == Forever) SignalReady();
    WaitInput(until);
  });
}

// A terminal's keys repeat as its own settings have them.
void FrontTypematic(int, int) {}

void FrontCloseKeys() {
  KeysClosed = true;
}

void FrontTeletype(uint8_t ch, uint8_t attr) {
  if (TeletypeFd < 0) {
    TeletypeFd = isatty(Out) ? Out : 2;
    TeletypeTerminal = isatty(TeletypeFd);
    // A terminal that cannot place the cursor gets no colour sequences either.
    if (TeletypeTerminal) ReadCaps();
    TeletypeColor = TeletypeTerminal && Caps.Placeable;
  }
  if (TeletypeColor && attr != TeletypeAttr) {
    TeletypeText += TeletypeSgr(attr, Caps.Depth);
    TeletypeAttr = attr;
  }
  TextStream stream;
  stream.Terminal = TeletypeTerminal;
  stream.Rings = true;
  AppendTeletype(TeletypeText, ch, stream);
  if (ch == 10 || TeletypeText.size() >= 4096) FlushTeletype();
}

void FrontBeep() {
  if (!BellDue(Bell, FrontNow(), BeepGapMicros)) return;
  if (Open) {
    Send("\a");
  } else if (isatty(Out)) {
    FlushTeletype();
    WriteAll(Out, "\a", false);
  }
}

void FrontClose(const Closing& end) {
  if (Open) GiveBackTerminal(end.Last);
  if (TeletypeAttr >= 0) {
    TeletypeText += "\x1b[0m";
    TeletypeAttr = -1;
  }
  FlushTeletype();
}

void FrontStdout(std::string_view text) {
  FlushTeletype();
  WriteAll(Out, text, false);
}

void FrontStderr(std::string_view text) {
  FlushTeletype();
  WriteAll(STDERR_FILENO, text, false);
}
