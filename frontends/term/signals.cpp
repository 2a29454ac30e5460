// The terminal front end's signals and what a signal handler gives back: see signals.h.
#include "frontends/term/signals.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/frontend.h"

volatile sig_atomic_t Raw = 0;  // the terminal is in our modes right now
termios Saved;                  // the settings found at FrontOpen

int WakePipe[2] = {-1, -1};
volatile sig_atomic_t ResizePending = 0;
volatile sig_atomic_t ResumePending = 0;
volatile sig_atomic_t InterruptPending = 0;
bool StopAllowed = false;  // SIGTSTP was not ignored when the program started

namespace {

constexpr int In = 0;
constexpr int Out = 1;

// What a signal handler writes, made ready beforehand: the give-back bytes, and the
// last picture in two buffers so that one is always whole.
char GiveBack[512];
size_t GiveBackLength = 0;
constexpr size_t PictureRoom = 1 << 17;
char Pictures[2][PictureRoom];
size_t PictureLength[2] = {0, 0};
volatile sig_atomic_t PictureReady = 0;  // which buffer is whole

// How long a give-back waits for a full terminal to take its bytes. A terminal that
// takes nothing for that long is left, so that the process still ends.
constexpr int64_t GiveBackWaitMs = 2000;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// WriteRaw and GiveBackNow run inside signal handlers, as do the handlers below: they
// make async-signal-safe calls only. A terminal set non-blocking (by whoever shares it)
// that is full refuses with EAGAIN; as the ordinary writer does, wait for room, here
// only until until_ms.
void WriteRaw(const char* p, size_t length, int64_t until_ms) {
  while (length > 0) {
    ssize_t n = write(Out, p, length);
    if (n > 0) {
      p += n;
      length -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int64_t left = until_ms - NowMs();
      if (left <= 0) return;
      pollfd room{Out, POLLOUT, 0};
      poll(&room, 1, static_cast<int>(left));
    } else {
      return;
    }
  }
}

// Gives the terminal back from a signal handler: the bytes made ready, then the
// settings. picture adds the last picture on the normal screen.
void GiveBackNow(bool picture) {
  if (!Raw) return;
  Raw = 0;
  int saved = errno;
  int64_t until_ms = NowMs() + GiveBackWaitMs;
  WriteRaw(GiveBack, GiveBackLength, until_ms);
  if (picture) {
    int ready = PictureReady;
    WriteRaw(Pictures[ready], PictureLength[ready], until_ms);
  }
  tcsetattr(In, TCSANOW, &Saved);
  errno = saved;
}

void Wake() {
  if (WakePipe[1] >= 0) {
    char byte = 0;
    ssize_t ignored = write(WakePipe[1], &byte, 1);
    (void)ignored;
  }
}

// Every catchable signal whose default action ends the process gives the terminal back
// first, then ends it by that default, so the status is the signal's usual one. The
// crash signals run on a stack of their own (the fault may be an overflow of the
// stack) and are caught even when ignored, since ignoring them cannot hold; the others
// stay ignored when the program was started so (nohup, a parent ignoring SIGPIPE). The
// real-time signals end the process too and are added at run time.
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
constexpr int EndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                                 SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,   SIGSTKFLT};
constexpr int OtherSignals[] = {SIGINT, SIGWINCH, SIGCONT, SIGTSTP};

// Calls act on every signal the front end handles.
template <typename Act>
void EachHandled(Act act) {
  for (int sig : CrashSignals) act(sig);
  for (int sig : EndingSignals) act(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) act(sig);
  for (int sig : OtherSignals) act(sig);
}

struct sigaction Before[NSIG];
bool Installed[NSIG] = {};
char AltStack[1 << 16];

}  // namespace

void Reraise(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

namespace {

void OnFatal(int sig) {
  GiveBackNow(true);
  Reraise(sig);
}

void OnInterrupt(int) {
  int saved = errno;
  RaiseBreak();
  InterruptPending = 1;
  Wake();
  errno = saved;
}

void OnResize(int) {
  int saved = errno;
  ResizePending = 1;
  Wake();
  errno = saved;
}

void OnResume(int) {
  int saved = errno;
  ResumePending = 1;
  Wake();
  errno = saved;
}

void Install(int sig, void (*handler)(int), int flags);

// SIGTSTP, from Ctrl-Z or from outside: give the terminal back, stop, and on the
// resume ask for the terminal to be taken again.
void OnStop(int) {
  int saved = errno;
  bool was_raw = Raw;
  GiveBackNow(false);
  Reraise(SIGTSTP);  // stops here until SIGCONT
  Install(SIGTSTP, OnStop, SA_RESTART);
  if (was_raw) ResumePending = 1;
  errno = saved;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A second ending signal must not cut the give-back of the first one short.
  if (handler == OnFatal) sigfillset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// Installs a handler, remembering what was there. Signals the program was started
// with ignored (a shell's background job, nohup) stay ignored.
void Catch(int sig, void (*handler)(int), int flags, bool keep_ignored) {
  if (sigaction(sig, nullptr, &Before[sig]) != 0) return;
  if (keep_ignored && Before[sig].sa_handler == SIG_IGN) return;
  Install(sig, handler, flags);
  Installed[sig] = true;
}

// Ctrl-C before the display is taken (a long load, a pipe that never writes) ends the
// run the way Ctrl-Break does, with "^C" and status 255, rather than killing it by the
// signal: the flag stops the reader and the loader ends the run. Installed as the
// program starts; FrontOpen's handlers take over from it and give it back.
struct EarlyInterrupt {
  EarlyInterrupt() {
    struct sigaction before {};
    if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      Install(SIGINT, OnInterrupt, 0);
    }
  }
} Early;

}  // namespace

void InstallHandlers() {
  stack_t stack{};
  stack.ss_sp = AltStack;
  stack.ss_size = sizeof AltStack;
  sigaltstack(&stack, nullptr);
  Catch(SIGINT, OnInterrupt, SA_RESTART, true);
  for (int sig : CrashSignals) Catch(sig, OnFatal, SA_ONSTACK, false);
  for (int sig : EndingSignals) Catch(sig, OnFatal, SA_RESTART, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Catch(sig, OnFatal, SA_RESTART, true);
  Catch(SIGWINCH, OnResize, SA_RESTART, false);
  Catch(SIGCONT, OnResume, SA_RESTART, false);
  Catch(SIGTSTP, OnStop, SA_RESTART, true);
  StopAllowed = Installed[SIGTSTP];
}

void RemoveHandlers() {
  EachHandled([](int sig) {
    if (Installed[sig]) sigaction(sig, &Before[sig], nullptr);
    Installed[sig] = false;
  });
}

sigset_t BlockSignals() {
  sigset_t set, before;
  sigemptyset(&set);
  EachHandled([&](int sig) { sigaddset(&set, sig); });
  sigprocmask(SIG_BLOCK, &set, &before);
  return before;
}

void UnblockSignals(const sigset_t& before) {
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void ReadyGiveBack(std::string_view bytes) {
  GiveBackLength = std::min(bytes.size(), sizeof GiveBack);
  std::memcpy(GiveBack, bytes.data(), GiveBackLength);
  PictureLength[0] = PictureLength[1] = 0;
}

// Makes bytes, the last picture, ready for a signal handler, in the buffer it is not
// reading.
void ReadyPicture(std::string_view bytes) {
  int spare = 1 - PictureReady;
  PictureLength[spare] = bytes.size() <= PictureRoom ? bytes.size() : 0;
  std::memcpy(Pictures[spare], bytes.data(), PictureLength[spare]);
  std::atomic_signal_fence(std::memory_order_release);
  PictureReady = spare;
}
