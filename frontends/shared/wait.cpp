// The front ends' key wait: see wait.h.
#include "frontends/shared/wait.h"

#include <algorithm>

void BeginWait(KeyWait& wait, Instant deadline) {
  wait.Ended = false;
  wait.Deadline = deadline;
  wait.Wake = Forever;
  wait.Looked = false;
}

void WakeBy(KeyWait& wait, Instant at) {
  wait.Wake = std::min(wait.Wake, at);
}

bool WaitOver(KeyWait& wait, Instant now, KeyEvent& key, KeyRead& read, Instant& until) {
  Instant wake = wait.Wake;
  wait.Wake = Forever;
  if (wait.Ended) {
    read = KeyRead::EndRun;
    return true;
  }
  // Checked before the deadline, so a key already taken in is delivered even when time is up.
  if (!wait.Keys.empty()) {
    key = wait.Keys.front();
    wait.Keys.pop_front();
    read = KeyRead::Key;
    return true;
  }
  if (now >= wait.Deadline) {
    read = KeyRead::TimeUp;
    // The first pass at or beyond the deadline asks for a sleep until now, so the caller takes in
    // once more; the second gives up.
    if (wait.Looked) return true;
    wait.Looked = true;
    until = now;
    return false;
  }
  until = std::min(wait.Deadline, wake);
  return false;
}

timespec SpanOf(Instant micros) {
  // A moment already past would give a negative span, which is no valid timespec. 1500000 becomes
  // 1 s and 500000000 ns.
  micros = std::max<Instant>(micros, 0);
  return timespec{static_cast<time_t>(micros / 1000000),
                  static_cast<long>(micros % 1000000 * 1000)};
}
