// The key decoder: terminal byte strings to BIOS keys.
//
// A terminal sends most keys as one byte and the cursor and function keys as escape
// sequences, in two families: CSI (Esc [ ...) and SS3 (Esc O ...), the second used in
// the keypad mode the front end switches on. The strings terminfo names are tried
// first, then the two families are parsed by their grammar, so a terminal whose
// description is missing or wrong still gives its arrows. An Esc that no sequence
// follows within EscWaitMicros is the Esc key; Esc followed by a letter or digit is
// that key with Alt, as the BIOS gives it. Sequences for keys the BIOS never had
// (mouse reports, paste brackets) are dropped whole, so none of their bytes turn
// into keys.
#include "frontends/term/keys.h"

#include "platform/codepages.h"
#include "platform/utf8.h"

namespace {

constexpr uint8_t Esc = 27;
constexpr size_t LongestSequence = 32;  // past this a CSI is noise, not a key

enum class Outcome { Key, Skip, Partial };

struct Parsed {
  Outcome What = Outcome::Skip;
  size_t Length = 0;
  DecodedKey Key;
};

Parsed KeyOf(size_t length, KeyEvent key) {
  return Parsed{Outcome::Key, length, {key, false}};
}
Parsed Extended(size_t length, uint8_t scan) {
  return KeyOf(length, KeyEvent{0, scan, false});
}
Parsed Plain(size_t length, uint8_t ascii) {
  return KeyOf(length, KeyEvent{ascii, 0, false});
}
Parsed Skip(size_t length) {
  return Parsed{Outcome::Skip, length, {}};
}
Parsed Partial() {
  return Parsed{Outcome::Partial, 0, {}};
}

// The key of "Esc [ n ~" for the n a terminal sends (rxvt's 7 and 8 for Home and End
// as well as xterm's 1 and 4).
uint8_t TildeScan(int n) {
  switch (n) {
    case 1:
    case 7:
      return ScanHome;
    case 2:
      return ScanIns;
    case 3:
      return ScanDel;
    case 4:
    case 8:
      return ScanEnd;
    case 5:
      return ScanPgUp;
    case 6:
      return ScanPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<uint8_t>(ScanF1 + n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<uint8_t>(ScanF1 + 5 + n - 17);
    case 23:
      return ScanF11;
    case 24:
      return ScanF12;
    default:
      return 0;
  }
}

// The key of a CSI or SS3 sequence ending in a letter: the cursor keys, Home and End,
// F1-F4, Shift-Tab. Modifier parameters ("1;5A" for Ctrl-Up) give the plain key.
uint8_t LetterScan(char final) {
  switch (final) {
    case 'A':
      return ScanUp;
    case 'B':
      return ScanDown;
    case 'C':
      return ScanRight;
    case 'D':
      return ScanLeft;
    case 'H':
      return ScanHome;
    case 'F':
      return ScanEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<uint8_t>(ScanF1 + (final - 'P'));
    case 'Z':
      return ScanShiftTab;
    default:
      return 0;
  }
}

// The byte a keypad key sends in keypad mode (SS3 p-y for the digits, M for Enter).
uint8_t KeypadAscii(char final) {
  if (final >= 'p' && final <= 'y') return static_cast<uint8_t>('0' + (final - 'p'));
  switch (final) {
    case 'M':
      return 13;
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    case 'X':
      return '=';
    default:
      return 0;
  }
}

// Esc [ params final. bytes starts with the Esc.
Parsed ParseCsi(std::string_view bytes, bool final) {
  if (bytes.size() == 2) return final ? Plain(1, Esc) : Partial();
  if (bytes[2] == '[') {  // the Linux console's F1-F5: Esc [ [ A to Esc [ [ E
    if (bytes.size() == 3) return final ? Plain(1, Esc) : Partial();
    char f = bytes[3];
    if (f >= 'A' && f <= 'E') return Extended(4, static_cast<uint8_t>(ScanF1 + (f - 'A')));
    return Skip(4);
  }
  size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  size_t params_end = i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == bytes.size()) {
    if (i > LongestSequence) return Skip(i);
    return final ? Plain(1, Esc) : Partial();
  }
  char f = bytes[i];
  // A byte outside the grammar means these were typed keys, not a sequence.
  if (f < 0x40 || f > 0x7E) return Plain(1, Esc);
  std::string_view params = bytes.substr(2, params_end - 2);
  size_t length = i + 1;
  // Private parameters (?, <, =, >) belong to reports and mouse events, not keys.
  if (!params.empty() && params[0] >= 0x3C) return Skip(length);
  if (params_end != i) return Skip(length);  // intermediates: no key has them
  if (f == '~') {
    int n = 0;
    for (char c : params) {
      if (c == ';') break;
      if (c < '0' || c > '9' || n > 1000) return Skip(length);
      n = n * 10 + (c - '0');
    }
    uint8_t scan = TildeScan(n);
    return scan ? Extended(length, scan) : Skip(length);
  }
  uint8_t scan = LetterScan(f);
  return scan ? Extended(length, scan) : Skip(length);
}

// Esc O [modifiers] final. bytes starts with the Esc.
Parsed ParseSs3(std::string_view bytes, bool final) {
  size_t i = 2;
  while (i < bytes.size() && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == ';')) ++i;
  if (i == bytes.size()) {
    if (i > LongestSequence) return Skip(i);
    return final ? Extended(2, AltScan('O')) : Partial();
  }
  char f = bytes[i];
  if (f < 0x40 || f > 0x7E) return Extended(2, AltScan('O'));
  size_t length = i + 1;
  if (uint8_t scan = LetterScan(f); scan && f != 'Z') return Extended(length, scan);
  if (uint8_t ascii = KeypadAscii(f)) return Plain(length, ascii);
  return Skip(length);
}

// The terminfo string bytes starts with (the longest), or Partial when bytes could
// still grow into one; Skip with length 0 when neither.
Parsed MatchStrings(const KeyDecoder& decoder, std::string_view bytes, bool final) {
  const KeyString* best = nullptr;
  bool could_grow = false;
  for (const KeyString& s : decoder.Strings) {
    std::string_view text = s.Text;
    if (text.size() < 2) continue;
    if (bytes.substr(0, text.size()) == text) {
      if (!best || text.size() > best->Text.size()) best = &s;
    } else if (text.size() > bytes.size() && text.substr(0, bytes.size()) == bytes) {
      could_grow = true;
    }
  }
  if (best) return KeyOf(best->Text.size(), best->Key);
  if (could_grow && !final) return Partial();
  return Skip(0);
}

Parsed ParseEscape(const KeyDecoder& decoder, std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? Plain(1, Esc) : Partial();
  Parsed named = MatchStrings(decoder, bytes, final);
  if (named.What != Outcome::Skip) return named;
  uint8_t next = static_cast<uint8_t>(bytes[1]);
  if (next == '[') return ParseCsi(bytes, final);
  if (next == 'O') return ParseSs3(bytes, final);
  if (uint8_t scan = AltScan(next)) return Extended(2, scan);
  return Plain(1, Esc);  // Esc, then whatever follows as keys of their own
}

// One UTF-8 character, as its byte in the run's code page; a character with no byte there, or
// bytes that are no character, are dropped. A character cut at the end of what has
// arrived waits for the rest.
Parsed ParseUtf8(std::string_view bytes, bool final) {
  Utf8Decoder d;
  bool again;
  for (size_t i = 0; i < bytes.size(); ++i) {
    int c = FeedUtf8(d, static_cast<uint8_t>(bytes[i]), again);
    if (c == Utf8Open) continue;
    // A byte that ended the character too early is a key of its own.
    if (c == Utf8Bad) return Skip(again ? i : i + 1);
    int b = UnicodeToRunByte(static_cast<char32_t>(c));
    return b < 0 ? Skip(i + 1) : Plain(i + 1, static_cast<uint8_t>(b));
  }
  return final ? Skip(bytes.size()) : Partial();
}

// Decodes the key at the start of bytes. With final set no more bytes will join these,
// so nothing is left Partial.
Parsed ParseOne(const KeyDecoder& decoder, std::string_view bytes, bool final) {
  uint8_t b = static_cast<uint8_t>(bytes[0]);
  if (b == Esc) return ParseEscape(decoder, bytes, final);
  if (b >= 0x80) return ParseUtf8(bytes, final);
  switch (b) {
    case 0:  // Ctrl-@ (Ctrl-2), which the BIOS gives as an extended key
      return Extended(1, 3);
    case 3:
      return KeyOf(1, KeyEvent{0, 0, true});
    case 26:
      return Parsed{Outcome::Key, 1, {KeyEvent{26, 0, false}, true}};
    case 127:  // Backspace on most terminals; 8 on the rest
      return Plain(1, 8);
    default:
      return Plain(1, b);
  }
}

void Decode(KeyDecoder& decoder, bool final) {
  std::string_view bytes = decoder.Pending;
  size_t pos = 0;
  while (pos < bytes.size()) {
    Parsed p = ParseOne(decoder, bytes.substr(pos), final);
    if (p.What == Outcome::Partial) break;
    if (p.What == Outcome::Key) decoder.Ready.push_back(p.Key);
    pos += p.Length;
  }
  decoder.Pending.erase(0, pos);
}

}  // namespace

void FeedKeys(KeyDecoder& decoder, std::string_view bytes, int64_t now_us) {
  if (bytes.empty()) return;
  KeyTimeout(decoder, now_us);
  if (decoder.Pending.empty()) decoder.Since = now_us;
  size_t before = decoder.Pending.size();
  decoder.Pending.append(bytes);
  Decode(decoder, false);
  // What is left arrived with these bytes once anything older was taken.
  if (decoder.Pending.size() < before + bytes.size()) decoder.Since = now_us;
}

void KeyTimeout(KeyDecoder& decoder, int64_t now_us) {
  if (decoder.Pending.empty() || now_us - decoder.Since < EscWaitMicros) return;
  Decode(decoder, true);
}

int64_t KeyWaitEnd(const KeyDecoder& decoder) {
  return decoder.Pending.empty() ? Forever : decoder.Since + EscWaitMicros;
}

bool TakeKey(KeyDecoder& decoder, DecodedKey& key) {
  if (decoder.Ready.empty()) return false;
  key = decoder.Ready.front();
  decoder.Ready.pop_front();
  return true;
}
