// The archive reader of the page: see archivereader.h. The page reads ZIP archives
// (stored and deflated entries) with its own JavaScript reader (frontends/web/zipreader.js,
// over the fflate library), which the page loads when the first archive comes; the
// archive's bytes are read where the page's file system keeps them, without a copy.
//
// A reading is a number the script keeps its state under. Names come as their bytes; a
// name without the ZIP's UTF-8 flag is code page 437, as DOS wrote it, and becomes
// UTF-8 here the way libarchive converts it in the terminal: the lower half as ASCII
// (its control bytes are cleaned by the drive), the upper half as the DOS glyphs.
#include <emscripten.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/archivereader.h"
#include "platform/cp437.h"
#include "platform/frontend.h"

namespace {

// The page's side of these is JavaScript, which the formatter would mangle.
// clang-format off
// Opening once the reader (and, for compressed entries, its inflater) is loaded: a reading's
// number, 0 with why for what is no ZIP, -1 while they are still to be loaded.
EM_JS(int, WebZipOpenLoaded, (int fd, char* why, int size), {
  var zip = Module.zel.zip;
  if (!zip) return -1;
  var message;
  try {
    var node = FS.getStream(fd).node;
    var n = zip.open(node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0));
    if (!zip.awaitsInflater(n)) return n;
    zip.close(n);
    return -1;
  } catch (e) {
    message = e && e.message ? e.message : String(e);
  }
  stringToUTF8(message, why, size);
  return 0;
});
// The same, loading them first: the browser's task queue turns while it waits.
EM_ASYNC_JS(int, WebZipOpen, (int fd, char* why, int size), {
  var message;
  try {
    var node = FS.getStream(fd).node;
    var bytes = node.contents ? node.contents.subarray(0, node.usedBytes) : new Uint8Array(0);
    var zip = await Module.zel.zipReader(bytes);
    return zip.open(bytes);
  } catch (e) {
    message = e && e.message ? e.message : String(e);
  }
  stringToUTF8(message, why, size);
  return 0;
});
EM_JS(void, WebZipClose, (int reading), { Module.zel.zip.close(reading); });
// The next header: 1 (with its name's length, flags and size), 0 at the end, -1 broken.
EM_JS(int, WebZipHeader, (int reading, int* name_size, int* flags, double* size), {
  var h = Module.zel.zip.header(reading);
  if (!h) return 0;
  if (h.broken) return -1;
  HEAP32[name_size >> 2] = h.name.length;
  HEAP32[flags >> 2] = (h.utf8 ? 1 : 0) | (h.folder ? 2 : 0) | (h.encrypted ? 4 : 0);
  HEAPF64[size >> 3] = h.size;
  return 1;
});
EM_JS(void, WebZipName, (int reading, char* name), {
  HEAPU8.set(Module.zel.zip.name(reading), name);
});
// Up to size bytes of the data of the header last read into to: their count, 0 at the
// end, -1 broken; sum is the CRC of the entry's bytes given before them.
EM_JS(int, WebZipBlock, (int reading, unsigned char* to, int size, double* offset, uint32_t sum), {
  var b = Module.zel.zip.block(reading, size, sum);
  if (b === null) return 0;
  if (b.broken) return -1;
  HEAPU8.set(b.bytes, to);
  HEAPF64[offset >> 3] = b.offset;
  return b.bytes.length;
});
EM_JS(void, WebZipWhy, (int reading, char* why, int size), {
  stringToUTF8(Module.zel.zip.why(reading), why, size);
});
// One turn of the browser's task queue, so that a key pressed meanwhile is queued.
EM_ASYNC_JS(void, WebZipTurn, (), {
  await new Promise(function(resolve) { setTimeout(resolve, 0); });
});
// A new empty file, its descriptor; the files made before that are closed by now go.
EM_JS(int, WebMemoryFile, (), {
  var z = Module.zel;
  z.made = (z.made || []).filter(function(f) {
    var open = FS.getStream(f.fd);
    if (open && open.path === f.path) return true;
    try { FS.unlink(f.path); } catch (e) {}
    return false;
  });
  z.madeCount = (z.madeCount || 0) + 1;
  try {
    var path = "/tmp/zelview-entry-" + z.madeCount;
    var file = FS.open(path, "w+");
    z.made.push({ fd: file.fd, path: path });
    return file.fd;
  } catch (e) {
    return -1;
  }
});
// Closes and removes every file WebMemoryFile made that is still open.
EM_JS(void, WebCloseMadeFiles, (), {
  var z = Module.zel;
  (z.made || []).forEach(function(f) {
    var open = FS.getStream(f.fd);
    if (open && open.path === f.path) FS.close(open);
    try { FS.unlink(f.path); } catch (e) {}
  });
  z.made = [];
});
// clang-format on

std::string WhyOf(int reading) {
  char why[512];
  WebZipWhy(reading, why, sizeof why);
  return why;
}

// The longest a long unpacking goes without giving the browser a turn, so that Ctrl-C
// reaches it.
constexpr Instant TurnMicros = 50000;

constexpr size_t BlockSize = 64 << 10;

// The entries' CRC is kept here rather than by the script: on the page's first run the
// script's loop is interpreted, many times slower than this.
constexpr std::array<uint32_t, 256> CrcTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xedb88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

uint32_t Crc32(uint32_t value, const unsigned char* bytes, size_t count) {
  uint32_t c = ~value;
  for (size_t i = 0; i < count; ++i) c = CrcTable[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
  return ~c;
}

}  // namespace

struct ArchiveReading {
  int Number = 0;
  // Made with the first block, as most readings only list: never cleared, as the script
  // fills what it gives.
  std::unique_ptr<unsigned char[]> Block;
  uint32_t Sum = 0;  // of the current entry's bytes given so far
  Instant LastTurn = MonotonicMicros();
};

ArchiveReading* OpenArchiveReading(int fd, std::string& why) {
  char text[512] = {};
  int number = WebZipOpenLoaded(fd, text, sizeof text);
  if (number < 0) number = WebZipOpen(fd, text, sizeof text);
  if (number <= 0) {
    why = text[0] ? text : "not an archive";
    return nullptr;
  }
  auto* reading = new ArchiveReading;
  reading->Number = number;
  return reading;
}

void CloseArchiveReading(ArchiveReading* reading) {
  WebZipClose(reading->Number);
  delete reading;
}

ReadStep NextArchiveHeader(ArchiveReading* reading, ArchiveHeader& header, std::string& why) {
  int name_size = 0, flags = 0;
  double size = -1;
  int got = WebZipHeader(reading->Number, &name_size, &flags, &size);
  if (got == 0) return ReadStep::End;
  if (got < 0) {
    why = WhyOf(reading->Number);
    return ReadStep::Broken;
  }
  std::string name(static_cast<size_t>(name_size), '\0');
  if (name_size > 0) WebZipName(reading->Number, name.data());
  if (flags & 1) {
    header.Stored = std::move(name);
  } else {
    header.Stored.clear();
    for (char c : name) {
      auto b = static_cast<uint8_t>(c);
      if (b < 128) {
        header.Stored += c;
      } else {
        AppendCp437Utf8(header.Stored, b);
      }
    }
  }
  reading->Sum = 0;
  header.Folder = (flags & 2) != 0;
  header.Encrypted = (flags & 4) != 0;
  header.Size = static_cast<int64_t>(size);
  return ReadStep::Ok;
}

ReadStep NextArchiveBlock(ArchiveReading* reading, const void*& bytes, size_t& count,
                          int64_t& offset, std::string& why) {
  if (MonotonicMicros() - reading->LastTurn >= TurnMicros) {
    WebZipTurn();
    reading->LastTurn = MonotonicMicros();
  }
  if (!reading->Block) reading->Block.reset(new unsigned char[BlockSize]);
  double at = 0;
  int got = WebZipBlock(reading->Number, reading->Block.get(), static_cast<int>(BlockSize), &at,
                        reading->Sum);
  if (got == 0) return ReadStep::End;
  if (got < 0) {
    why = WhyOf(reading->Number);
    return ReadStep::Broken;
  }
  bytes = reading->Block.get();
  count = static_cast<size_t>(got);
  reading->Sum = Crc32(reading->Sum, reading->Block.get(), count);
  offset = static_cast<int64_t>(at);
  return ReadStep::Ok;
}

// The page's file system has no anonymous files, and an open file removed from its folder
// can no longer be asked its size: a file of its own in /tmp, removed once it is closed
// (looked for when the next one is made).
int NewArchiveMemoryFile() {
  int fd = WebMemoryFile();
  if (fd < 0) errno = ENOMEM;
  return fd;
}

void CloseLeftMemoryFiles() {
  WebCloseMadeFiles();
}
