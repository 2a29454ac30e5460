// Processors and helper threads: see helpers.h.
#include "platform/helpers.h"

#ifndef __EMSCRIPTEN__
#include <sched.h>
#endif

#include <exception>
#include <thread>

int HelperStartsLeft = -1;

int ProcessorCount() {
#ifdef __EMSCRIPTEN__
  return 1;
#else
  cpu_set_t set;
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
#endif
}

bool StartHelper(void (*work)(void* context), void* context) {
  if (HelperStartsLeft == 0) return false;
  try {
    std::thread(work, context).detach();
  } catch (const std::exception&) {  // std::system_error, or no memory for its state
    return false;
  }
  if (HelperStartsLeft > 0) --HelperStartsLeft;
  return true;
}
