// A hook for test harnesses: with ZELVIEW_READY naming an existing FIFO or regular
// file, the terminal front end writes one line there ("ready N") each time it has shown
// everything and waits for a key, so that a harness looks at the screen when there is
// something to see instead of polling it. Off unless the setting is there; nothing is
// created, and the program never waits on the hook.
#pragma once

// Says, once more, that the picture is out and the program waits for a key.
void SignalReady();
