// The key wait every front end runs in FrontReadKey, as pure decisions: the keys it has
// taken in are delivered oldest first; with none, it sleeps until the deadline or its
// own next piece of work (a held key's repeat, the blink, the end of an Esc sequence),
// whichever comes first; once the deadline has passed it takes one more look at what
// arrived, then gives up. The last look is what lets a poll during long work (a
// deadline already past) see a key typed meanwhile. A front end's FrontReadKey is
// WaitForKey with its own two steps; the decisions between them are WaitOver's.
#pragma once

#include <time.h>

#include <deque>

#include "platform/frontend.h"

struct KeyWait {
  std::deque<KeyEvent> Keys;  // taken in and not yet delivered, oldest first
  bool Ended = false;         // the front end ends the run (KeyRead::EndRun)
  Instant Deadline = Forever;
  Instant Wake = Forever;  // the earliest of the front end's own timers this pass
  bool Looked = false;     // the look after the deadline has been taken
};

// Starts the wait of one FrontReadKey; keys already taken in stay.
void BeginWait(KeyWait& wait, Instant deadline);

// The front end has work of its own at at: the next sleep ends by then.
void WakeBy(KeyWait& wait, Instant at);

// The next step at now, after the front end has taken in what arrived. True when the
// wait is over, read saying what it came to (a key, in key); false when the front end
// is to sleep until until (at once when that is not later than now: the last look),
// waking early for whatever arrives, then take in and ask again. Each call starts the
// front end's timers afresh: they are given again before the next one.
bool WaitOver(KeyWait& wait, Instant now, KeyEvent& key, KeyRead& read, Instant& until);

// The whole wait of a FrontReadKey, with the front end's own two steps: take_in() puts
// what arrived into wait (keys, its timers through WakeBy, Ended), and sleep(until)
// sleeps until until or until something arrives, whichever is first (reading its clock
// once: until may pass between two readings).
template <typename TakeIn, typename Sleep>
KeyRead WaitForKey(KeyWait& wait, Instant deadline, KeyEvent& key, TakeIn take_in, Sleep sleep) {
  BeginWait(wait, deadline);
  KeyRead read = KeyRead::TimeUp;
  Instant until = deadline;
  for (take_in(); !WaitOver(wait, FrontNow(), key, read, until); take_in()) sleep(until);
  return read;
}

// A span of microseconds as the system's sleeps take it.
timespec SpanOf(Instant micros);
