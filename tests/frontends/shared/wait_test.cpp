// The front ends' key wait: keys before the deadline, the one look after it, and the
// sleep until the earliest of the deadline and the front end's own timers.
#include "frontends/shared/wait.h"

#include <gtest/gtest.h>

#include <vector>

#include "frontends/headless/headless.h"

namespace {

TEST(KeyWait, KeysComeFirstOldestFirstEvenPastTheDeadline) {
  KeyWait wait;
  wait.Keys = {KeyEvent{'a', 0, false}, KeyEvent{0, 72, false}};
  BeginWait(wait, 100);
  KeyEvent key;
  KeyRead read = KeyRead::TimeUp;
  Instant until = -1;
  ASSERT_TRUE(WaitOver(wait, 500, key, read, until));
  EXPECT_EQ(read, KeyRead::Key);
  EXPECT_EQ(key.Ascii, 'a');
  ASSERT_TRUE(WaitOver(wait, 500, key, read, until));
  EXPECT_EQ(key.Scan, 72);
  EXPECT_TRUE(wait.Keys.empty());
  // A front end that ends the run ends it before any key it holds.
  wait.Keys.push_back(KeyEvent{'b', 0, false});
  wait.Ended = true;
  ASSERT_TRUE(WaitOver(wait, 0, key, read, until));
  EXPECT_EQ(read, KeyRead::EndRun);
  BeginWait(wait, 100);
  ASSERT_TRUE(WaitOver(wait, 0, key, read, until));
  EXPECT_EQ(read, KeyRead::Key);
}

TEST(KeyWait, PastTheDeadlineItLooksOnceThenGivesUp) {
  KeyWait wait;
  KeyEvent key;
  KeyRead read = KeyRead::Key;
  Instant until = -1;
  BeginWait(wait, 100);
  ASSERT_FALSE(WaitOver(wait, 100, key, read, until));
  EXPECT_EQ(until, 100);  // at once: the look
  ASSERT_TRUE(WaitOver(wait, 100, key, read, until));
  EXPECT_EQ(read, KeyRead::TimeUp);
  // A key taken in by the look is delivered; the next wait looks again.
  BeginWait(wait, 100);
  ASSERT_FALSE(WaitOver(wait, 150, key, read, until));
  wait.Keys.push_back(KeyEvent{'x', 0, false});
  ASSERT_TRUE(WaitOver(wait, 150, key, read, until));
  EXPECT_EQ(read, KeyRead::Key);
  BeginWait(wait, 100);
  EXPECT_FALSE(WaitOver(wait, 200, key, read, until));
  EXPECT_EQ(until, 200);
}

TEST(KeyWait, SleepsUntilTheEarliestOfDeadlineAndThisPassesTimers) {
  struct Case {
    Instant Deadline;
    Instant Timers[2];
    Instant Until;
  };
  for (const Case& c : {
           Case{Forever, {Forever, Forever}, Forever},  // the program waits for a key
           Case{Forever, {700, 400}, 400}, Case{1000, {Forever, 1500}, 1000},
           Case{1000, {300, Forever}, 300},
           Case{1000, {50, 600}, 50},  // a timer already due: at once
       }) {
    KeyWait wait;
    BeginWait(wait, c.Deadline);
    for (Instant t : c.Timers) WakeBy(wait, t);
    KeyEvent key;
    KeyRead read;
    Instant until = -1;
    ASSERT_FALSE(WaitOver(wait, 100, key, read, until)) << c.Deadline;
    EXPECT_EQ(until, c.Until) << c.Deadline << " " << c.Timers[0] << " " << c.Timers[1];
    // The timers were this pass's: the next pass has only the deadline, unless given again.
    WaitOver(wait, 100, key, read, until);
    EXPECT_EQ(until, c.Deadline);
  }
}

// A front end on the headless clock whose one key arrives at 300: its sleeps end at the
// deadline, at a timer of its own, or when the key arrives.
TEST(KeyWait, AWholeWaitOverAFrontEndsOwnSteps) {
  struct Case {
    Instant Deadline;
    KeyRead Read;
    std::vector<Instant> Sleeps;  // until what each sleep was asked to last
  };
  for (const Case& c : {
           Case{Forever, KeyRead::Key, {250, Forever}},  // woken for its timer at 250
           Case{200, KeyRead::TimeUp, {200, 200}},       // the deadline, then the look
           Case{100, KeyRead::TimeUp, {100}},            // past already: only the look
       }) {
    HeadlessReset();
    Headless.Clock = 100;
    KeyWait wait;
    std::vector<Instant> sleeps;
    bool arrived = false;
    auto take_in = [&] {
      if (!arrived && Headless.Clock >= 300) {
        wait.Keys.push_back(KeyEvent{'k', 0, false});
        arrived = true;
      }
      if (Headless.Clock < 250) WakeBy(wait, 250);
    };
    auto sleep = [&](Instant until) {
      sleeps.push_back(until);
      Headless.Clock = std::max(Headless.Clock, std::min<Instant>(until, 300));
    };
    KeyEvent key;
    EXPECT_EQ(WaitForKey(wait, c.Deadline, key, take_in, sleep), c.Read) << c.Deadline;
    EXPECT_EQ(sleeps, c.Sleeps) << c.Deadline;
    if (c.Read == KeyRead::Key) {
      EXPECT_EQ(key.Ascii, 'k');
    }
  }
}

TEST(KeyWait, SpansAsTheSystemTakesThem) {
  timespec span = SpanOf(1500001);
  EXPECT_EQ(span.tv_sec, 1);
  EXPECT_EQ(span.tv_nsec, 500001000);
  span = SpanOf(-20);
  EXPECT_EQ(span.tv_sec, 0);
  EXPECT_EQ(span.tv_nsec, 0);
}

}  // namespace
