// The emulated PC: text video memory, the CRT controller behind its ports, the frame
// clock, the BIOS video and keyboard services, and the ways a run ends. Everything the
// program would find in the hardware of a DOS machine lives here; nothing here knows
// which front end presents it.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

#include "platform/frontend.h"

// Video memory (VideoBytes, in platform/compose.h): 160 bytes to a row.
inline constexpr int RowBytes = 160;
extern uint8_t VideoMemory[VideoBytes];

// Where the cell of column col and video row row (both 1-based) starts.
constexpr int CellOffset(int col, int row) {
  return (row - 1) * RowBytes + (col - 1) * 2;
}

// CRT controller registers reached through 3D4h (index) and 3D5h (data); the input
// status register at 3DAh shows the vertical retrace in bit 3.
inline constexpr uint16_t CrtIndexPort = 0x3D4;
inline constexpr uint16_t CrtDataPort = 0x3D5;
inline constexpr uint16_t InputStatusPort = 0x3DA;
inline constexpr int CrtRegisterCount = 25;

// The registers the program uses, by index.
inline constexpr uint8_t CrtRegOverflow = 0x07;       // bit 4: bit 8 of the line compare
inline constexpr uint8_t CrtRegPresetRowScan = 0x08;  // bits 0-4: scan lines the rows move up
inline constexpr uint8_t CrtRegMaxScanLine =
    0x09;  // bits 0-4: lines a row - 1; bit 6: compare bit 9
inline constexpr uint8_t CrtRegCursorStart = 0x0A;  // bits 0-4: its first line; bit 5: off
inline constexpr uint8_t CrtRegCursorEnd = 0x0B;    // bits 0-4: the cursor's last line
inline constexpr uint8_t CrtRegStartHigh = 0x0C;    // display start, in cells: high byte
inline constexpr uint8_t CrtRegStartLow = 0x0D;     // ... low byte
inline constexpr uint8_t CrtRegLineCompare = 0x18;  // bits 0-7 of the line compare (the split)

struct CrtController {
  uint8_t Index = 0;
  uint8_t Regs[CrtRegisterCount] = {};
  uint16_t LatchedStart = 0;  // start address the display uses; taken at each retrace
  Instant LastTick = 0;       // clock time up to which retraces have been latched
};
extern CrtController Crt;

// The start address the display will take at the next retrace: what a picture shown
// for an unbounded wait must use.
void CrtSettle();

void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

// The line compare (split line in scan lines), from 18h and the overflow bits of 07h
// and 09h; 3FFh after a mode set, which never splits.
int CrtLineCompare();
uint16_t CrtStartRegister();

// Each frame (FramesPerSecond, in platform/frontend.h) begins with a short vertical
// retrace.
inline constexpr Instant RetraceMicros = 64;
bool InRetrace(Instant t);

// Sleeping waits: they present the screen first where the program is waiting for the
// display, never spin, and keep keys typed meanwhile in the keyboard queue.
void WaitRetraceStart();
void WaitDisplayActive();
void SleepMillis(int ms);

// BIOS video services. Mode 3 takes over the display; before the first mode set the
// console writes through the front end's teletype. The cursor's shape is the CRT
// controller's (registers 0Ah and 0Bh), which BiosSetCursorShape programs.
struct BiosVideo {
  int Mode = 3;
  bool TakenOver = false;
  int CursorCol = 1;  // absolute, 1-based
  int CursorRow = 1;
  uint64_t KeysRead = 0;  // key bytes the program has read (a file's kept block is read
                          // again after one, platform/files.h)
};
extern BiosVideo Bios;

void BiosSetMode(int mode);
// Video function 01h: shape is the start line times 256 plus the end line, in the colour
// adapter's 8-line terms as programs give it; bit 5 of the start line hides the cursor.
void BiosSetCursorShape(uint16_t shape);
void BiosSetCursor(int col, int row);
void BiosBeep();
// Sent on to the keyboard, which is the front end's (FrontTypematic).
void BiosSetTypematic(int delay_ms, int rate_per_second);
void PresentScreen();

// The keyboard: bytes as the BIOS gives them, an extended key as 0 then its scan code.
// The buffer holds KeyBufferKeys keys, as the BIOS buffer does; keys typed into a full
// buffer are lost.
bool KeyPending();
uint8_t BiosReadKey();  // waits without using the processor
// Takes the keys that have arrived into the buffer without waiting, so that Ctrl-Break
// is seen during long work; before the display is taken only signals can deliver it.
void PollKeys();
void FlushKeys();
// The program has read its last key: from now on the front end reads none, and what is
// typed stays for the shell that runs next, as the BIOS keyboard buffer kept it under
// DOS. Waits still sleep, and Ctrl-Break from a signal still ends the run.
void CloseKeyboard();
// Ctrl-Break: set by a Break key, or from a signal handler through RaiseBreak (hence
// the type); the next key read or console write ends the run.
extern volatile std::sig_atomic_t BreakFlag;

// Ending a run. Every way out goes through EndProgram, which unwinds to the program's
// entry so that the front end can give the display back before the process ends. A build
// without C++ exceptions (the page: there every call that might throw is a call through
// JavaScript) jumps back to the run's start instead; what the frames it leaves held on
// the C++ heap stays there (platform/run.cpp).
struct ProgramEnd {
  int Status;
  std::string Report;  // for the standard output once the display is back
  std::string Detail;  // then one line for standard error: what failed, and why
};
// The status of a run the front end ended (KeyRead::EndRun): a test script ran dry, or
// the page starts anew. The run just stops.
inline constexpr int KeysRanOut = -1;
[[noreturn]] void EndProgram(int status, std::string report = {}, std::string detail = {});
#if !defined(__cpp_exceptions)
// Where EndProgram goes in such a build: back to the start of the run (run.cpp).
[[noreturn]] void JumpToRunEnd(ProgramEnd end);
#endif

// The run-time failure report: "Runtime error 002 at 1000:0002." on the standard output
// and the failure code as exit status. site names where the run failed: the unit in its
// high 16 bits and the operation in its low 16 bits (the table is in the README). When
// the operation was on a file or directory, name and errno add the line a Linux user
// reads: "zelview: NAME: Permission denied", the name made absolute.
[[noreturn]] void RunError(int code, uint32_t site, std::string_view name = {}, int error = 0);
// The same with the reason in words, where no errno says it (a damaged archive).
[[noreturn]] void RunErrorBecause(int code, uint32_t site, std::string_view name,
                                  std::string_view why);
inline constexpr uint32_t SiteOpenText = 0x10000001;
inline constexpr uint32_t SiteReadText = 0x10000002;
inline constexpr uint32_t SiteCloseText = 0x10000003;
inline constexpr uint32_t SiteChangeDirectory = 0x10000004;
inline constexpr uint32_t SiteSearchDirectory = 0x10000005;
inline constexpr uint32_t SiteReadArchive = 0x10000006;
inline constexpr uint32_t SiteAllocate = 0x20000001;
inline constexpr uint32_t SiteAllocateOutside = 0x20000002;
inline constexpr int OutOfMemoryCode = 203;

// Puts the whole machine back as it is at power-on (video memory blank, spaces in
// attribute 7; registers as mode 3 leaves them; empty keyboard; clock untouched).
void ResetPc();
