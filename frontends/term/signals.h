// The terminal front end's signals, and giving the terminal back from a signal handler.
//
// The handlers (SIGINT, SIGWINCH, SIGCONT) only set a flag and wake the key wait through
// WakePipe; SIGTSTP gives the terminal back and stops; every other signal whose default
// action ends the process gives the terminal back and lets that default end it. What a handler
// writes is made ready in advance (ReadyGiveBack, ReadyPicture), so that a handler only makes
// async-signal-safe calls.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

extern volatile sig_atomic_t Raw;  // the terminal is in our modes right now
extern termios Saved;              // the settings found at FrontOpen

// Written to by the handlers, so that a signal wakes the key wait.
extern int WakePipe[2];
extern volatile sig_atomic_t ResizePending;
extern volatile sig_atomic_t ResumePending;
extern volatile sig_atomic_t InterruptPending;
extern bool StopAllowed;  // SIGTSTP was not ignored when the program started

// The bytes that give the terminal back (its modes, the normal screen); forgets the
// picture made ready.
void ReadyGiveBack(std::string_view bytes);
// The bytes that leave the last picture readable on the normal screen.
void ReadyPicture(std::string_view bytes);

// Installs the handlers, remembering what was there; RemoveHandlers puts that back.
void InstallHandlers();
void RemoveHandlers();

// Holds off the handled signals while the terminal changes hands.
sigset_t BlockSignals();
void UnblockSignals(const sigset_t& before);

// Ends the process by sig's default action.
void Reraise(int sig);
