// Processors and helper threads: see helpers.h.
#include "platform/helpers.h"

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

int HelperStartsLeft = -1;

int ProcessorCount() {
#ifdef __EMSCRIPTEN__
  return 1;
#else
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
#endif
}

#ifdef __EMSCRIPTEN__

// A page has one thread.
bool StartHelper(void (*)(void*), void*) {
  return false;
}

#else

namespace {

// A helper's stack: its work is a loop over blocks, far from the 8 MB a thread gets by
// default, which under a limit on the address space (ulimit -v) would be taken from the
// room the heap's cap leaves for the rest of the program.
constexpr size_t HelperStackBytes = size_t{512} << 10;

struct HelperStart {
  void (*Work)(void*);
  void* Context;
};

void* RunHelper(void* start) {
  HelperStart s = *static_cast<HelperStart*>(start);
  delete static_cast<HelperStart*>(start);
  s.Work(s.Context);
  return nullptr;
}

}  // namespace

bool StartHelper(void (*work)(void* context), void* context) {
  if (HelperStartsLeft == 0) return false;
#if defined(__GLIBC__)
  // The C library gives a thread that first frees or takes memory an arena of its own:
  // 128 MB of address space and a few system calls, on every start that reads a file,
  // for the few bytes a helper frees. Its memory comes from the program's heap, so one
  // arena for every thread costs nothing.
  static const bool oneArena = (mallopt(M_ARENA_MAX, 1), true);
  (void)oneArena;
#endif
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, HelperStackBytes);
  auto* start = new HelperStart{work, context};
  pthread_t thread;
  bool started = pthread_create(&thread, &attr, RunHelper, start) == 0;
  pthread_attr_destroy(&attr);
  if (!started) {
    delete start;
    return false;
  }
  if (HelperStartsLeft > 0) --HelperStartsLeft;
  return true;
}

#endif
