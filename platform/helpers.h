// Work in parts at once: how many processors this process may use, and helper threads
// to do the parts on. A helper may fail to start (a limit on processes, no address space
// left for its stack); the caller then does that part itself, so a start never fails a
// run.
#pragma once

// The processors this process may run on (taskset narrows them); 1 where that cannot be
// known, as on a web page, which has one thread.
int ProcessorCount();

// Runs work(context) on a new helper thread, detached; false when no helper started,
// and work has not run. work must catch what it throws: nothing may leave a helper.
bool StartHelper(void (*work)(void* context), void* context);

// For the tests: how many more helpers may start (each start uses one); below 0, as many
// as the system gives.
extern int HelperStartsLeft;
