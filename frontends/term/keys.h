// The terminal's key decoder: turns the bytes a terminal sends for keys into the keys
// the keyboard BIOS would have queued. It is fed bytes with the time they arrived and
// keeps no clock of its own, so the lone-Esc wait can be tested from strings and
// explicit times.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"
#include "platform/scancodes.h"

// A byte string the terminal's description names as one key; only strings that begin
// with Esc are taken, single bytes are fixed (127 is always Backspace).
struct KeyString {
  std::string Text;
  KeyEvent Key;
};

// One decoded key. Suspend is Ctrl-Z typed on the keyboard: the front end stops the
// program rather than passing byte 26 on (a typed arrow glyph that maps to 26 still
// arrives as a key).
struct DecodedKey {
  KeyEvent Key;
  bool Suspend = false;
};

// How long an Esc waits for the rest of a key sequence before it counts as Esc alone.
inline constexpr int64_t EscWaitMicros = 50000;

struct KeyDecoder {
  std::vector<KeyString> Strings;  // from terminfo
  std::string Pending;             // bytes that may be the start of a longer key
  int64_t Since = 0;               // when Pending's first byte arrived, microseconds
  std::deque<DecodedKey> Ready;
};

// Feeds bytes that arrived at now_us; a pending sequence older than EscWaitMicros is
// settled first, as if the wait had run out before these bytes came.
void FeedKeys(KeyDecoder& decoder, std::string_view bytes, int64_t now_us);

// Settles a pending sequence whose wait has run out by now_us.
void KeyTimeout(KeyDecoder& decoder, int64_t now_us);

// The time at which the pending bytes must be settled, or Forever when none wait.
int64_t KeyWaitEnd(const KeyDecoder& decoder);

// Takes the oldest decoded key; false when there is none.
bool TakeKey(KeyDecoder& decoder, DecodedKey& key);
