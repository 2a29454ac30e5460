// The page's ZIP reader, under the program's archive drive (platform/archive_page.cpp):
// the central directory listed from the archive's bytes, an entry's data given in
// blocks, stored or inflated by fflate, its CRC and size checked at its end as the
// terminal's reader checks them. The page loads it with the first archive, and fflate
// beside it with the first archive that has compressed entries. Other formats are known
// by their first bytes and refused with their name.
"use strict";
var zelzip = (function () {
  var readings = {}, last = 0;
  // Bytes of input given to the inflater at a time: what one push can make of them is
  // bounded (deflate makes at most about 1,000 bytes of one), so a bomb cannot take the
  // page's memory in one step before the drive's bound stops it.
  var PUSH = 16384;

  var crcTable = (function () {
    var t = new Int32Array(256);
    for (var n = 0; n < 256; n++) {
      var c = n;
      for (var k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c;
    }
    return t;
  })();
  function crc(value, bytes) {
    var c = ~value;
    for (var i = 0; i < bytes.length; i++) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return ~c >>> 0;
  }

  function Broken(message) {
    this.message = message;
  }
  function u16(b, at) {
    if (at + 2 > b.length) throw new Broken("truncated ZIP archive");
    return b[at] | (b[at + 1] << 8);
  }
  function u32(b, at) {
    if (at + 4 > b.length) throw new Broken("truncated ZIP archive");
    return (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) + b[at + 3] * 0x1000000;
  }
  function u64(b, at) {
    return u32(b, at) + u32(b, at + 4) * 0x100000000;
  }

  // What an archive of another format is, by its first bytes.
  function otherFormat(b) {
    var text = String.fromCharCode.apply(null, b.subarray(0, 8));
    if (text.indexOf("Rar!") === 0) return "RAR";
    if (b[0] === 0x37 && b[1] === 0x7a && b[2] === 0xbc && b[3] === 0xaf) return "7-Zip";
    if (/^..-l[hz][0-9a-z ]-/.test(text)) return "LHA";
    if (b[0] === 0x1f && b[1] === 0x8b) return "gzip";
    if (b[0] === 0x42 && b[1] === 0x5a && b[2] === 0x68) return "bzip2";
    if (b[0] === 0xfd && text.substr(1, 5) === "7zXZ\0") return "xz";
    if (b.length > 262 && String.fromCharCode.apply(null, b.subarray(257, 262)) === "ustar") return "tar";
    if (b[0] === 0x60 && b[1] === 0xea) return "ARJ";
    return null;
  }

  // The end of the central directory: where it starts and how many entries it has.
  function directory(b) {
    var lowest = Math.max(0, b.length - 22 - 65535);
    for (var at = b.length - 22; at >= lowest; at--) {
      if (b[at] !== 0x50 || b[at + 1] !== 0x4b || b[at + 2] !== 5 || b[at + 3] !== 6) continue;
      var count = u16(b, at + 10), start = u32(b, at + 16);
      // ZIP64: the real numbers are in its own record, which a locator just before names.
      if ((count === 0xffff || start === 0xffffffff) && at >= 20 && u32(b, at - 20) === 0x07064b50) {
        var record = u64(b, at - 12);
        if (u32(b, record) !== 0x06064b50) throw new Broken("damaged ZIP64 directory");
        count = u64(b, record + 32);
        start = u64(b, record + 48);
      }
      return { start: start, count: count };
    }
    return null;
  }

  // ZIP64 sizes and place, in that order, for each field that says it is there.
  function wide(b, extra, extraEnd, e) {
    while (extra + 4 <= extraEnd) {
      var id = u16(b, extra), length = u16(b, extra + 2), field = extra + 4;
      if (id === 1) {
        if (e.size === 0xffffffff) { e.size = u64(b, field); field += 8; }
        if (e.packed === 0xffffffff) { e.packed = u64(b, field); field += 8; }
        if (e.local === 0xffffffff) { e.local = u64(b, field); }
      }
      extra += 4 + length;
    }
  }

  // A ZIP cut short before its directory: the entries are found header after header from
  // the start, as a reader that streams the archive finds them; an entry whose data is cut
  // makes the whole archive unreadable, as there.
  function walk(b) {
    var entries = [], at = 0;
    while (at + 4 <= b.length && u32(b, at) === 0x04034b50) {
      var flags = u16(b, at + 6), nameLength = u16(b, at + 26), extraLength = u16(b, at + 28);
      var name = b.subarray(at + 30, at + 30 + nameLength);
      if (name.length < nameLength) throw new Broken("truncated ZIP archive");
      var e = {
        name: name, utf8: (flags & 0x800) !== 0, encrypted: (flags & 1) !== 0, link: false,
        folder: nameLength > 0 && name[nameLength - 1] === 0x2f, method: u16(b, at + 8),
        sum: u32(b, at + 14), packed: u32(b, at + 18), size: u32(b, at + 22), local: at,
      };
      wide(b, at + 30 + nameLength, at + 30 + nameLength + extraLength, e);
      // Sizes told only after the data cannot be walked past without the directory.
      if ((flags & 8) !== 0) throw new Broken("truncated ZIP archive: its directory is missing");
      at += 30 + nameLength + extraLength + e.packed;
      if (at > b.length) throw new Broken("truncated ZIP archive");
      entries.push(e);
    }
    return entries;
  }

  function list(b) {
    var end = directory(b);
    if (!end) {
      if (u32(b, 0) === 0x04034b50) return walk(b);
      var other = otherFormat(b);
      throw new Broken(other ? "a " + other + " archive: the page reads ZIP archives only"
        : "Unrecognized archive format");
    }
    var entries = [], at = end.start;
    for (var n = 0; n < end.count; n++) {
      if (u32(b, at) !== 0x02014b50) throw new Broken("damaged ZIP directory");
      var host = b[at + 5], flags = u16(b, at + 8), method = u16(b, at + 10);
      var sum = u32(b, at + 16), packed = u32(b, at + 20), size = u32(b, at + 24);
      var nameLength = u16(b, at + 28), extraLength = u16(b, at + 30);
      var noteLength = u16(b, at + 32), outside = u32(b, at + 38), local = u32(b, at + 42);
      var name = b.subarray(at + 46, at + 46 + nameLength);
      if (name.length < nameLength) throw new Broken("truncated ZIP archive");
      var mode = host === 3 ? Math.floor(outside / 65536) & 0xf000 : 0;
      var folder = (nameLength > 0 && name[nameLength - 1] === 0x2f) || mode === 0x4000 ||
        (host === 0 && (outside & 0x10) !== 0);
      var e = {
        name: name, utf8: (flags & 0x800) !== 0, folder: folder, encrypted: (flags & 1) !== 0,
        link: mode === 0xa000, method: method, sum: sum, packed: packed, size: size, local: local,
      };
      var extraEnd = at + 46 + nameLength + extraLength;
      wide(b, at + 46 + nameLength, extraEnd, e);
      entries.push(e);
      at = extraEnd + noteLength;
    }
    // In the order of the entries' data in the archive, as the terminal's reader lists.
    entries.sort(function (x, y) { return x.local - y.local; });
    return entries;
  }

  // The data of entry e: a function giving the next block of at most size bytes, null at
  // the end. A caller that keeps the CRC of the bytes given so far passes it as given
  // (the program does: there it costs a fraction of what it costs here on a first run);
  // otherwise the reader keeps its own.
  function data(b, e) {
    var at = e.local;
    if (u32(b, at) !== 0x04034b50) throw new Broken("damaged ZIP entry header");
    var start = at + 30 + u16(b, at + 26) + u16(b, at + 28);
    if (start + e.packed > b.length) throw new Broken("truncated ZIP archive");
    var input = b.subarray(start, start + e.packed);
    var made = 0, sum = 0, taken = 0, queue = [], done = false;
    function check() {
      if (sum !== e.sum) throw new Broken("ZIP bad CRC");
      if (made !== e.size) throw new Broken("ZIP uncompressed data is wrong size");
      return null;
    }
    if (e.folder || e.link) return function () { return null; };
    if (e.method === 0) {
      return function (size, given) {
        if (given !== undefined) sum = given >>> 0;
        if (taken >= input.length) return check();
        var piece = input.subarray(taken, taken + size), offset = taken;
        taken += piece.length;
        made += piece.length;
        if (given === undefined) sum = crc(sum, piece);
        return { bytes: piece, offset: offset };
      };
    }
    if (e.method !== 8) {
      throw new Broken("Unsupported ZIP compression method (" + e.method + ")");
    }
    var inflater = new fflate.Inflate(function (chunk, final) {
      if (chunk.length) queue.push(chunk);
      if (final) done = true;
    });
    var head = 0;
    return function (size, given) {
      if (given !== undefined) sum = given >>> 0;
      while (!queue.length && !done) {
        if (taken >= input.length) throw new Broken("truncated ZIP entry");
        var piece = input.subarray(taken, taken + PUSH);
        taken += piece.length;
        try {
          inflater.push(piece, taken >= input.length);
        } catch (err) {
          throw new Broken("damaged ZIP entry: " + (err.message || err));
        }
      }
      if (!queue.length) return check();
      var first = queue[0], bytes = first.subarray(head, head + size), offset = made;
      head += bytes.length;
      if (head >= first.length) {
        queue.shift();
        head = 0;
      }
      made += bytes.length;
      if (given === undefined) sum = crc(sum, bytes);
      return { bytes: bytes, offset: offset };
    };
  }

  function fail(r, err) {
    if (!(err instanceof Broken)) throw err;
    r.why = err.message;
    return { broken: true };
  }

  return {
    // Whether bytes are a ZIP with a compressed entry, which needs the inflater loaded.
    inflates: function (bytes) {
      try {
        return list(bytes).some(function (e) { return e.method === 8; });
      } catch (err) {
        if (err instanceof Broken) return false;
        throw err;
      }
    },
    // A reading of bytes, by its number; throws with the reason when it is no ZIP.
    open: function (bytes) {
      var r = { bytes: bytes, entries: list(bytes), next: 0, current: null, block: null, why: "" };
      readings[++last] = r;
      return last;
    },
    // Whether reading n has compressed entries while the inflater is not loaded yet.
    awaitsInflater: function (n) {
      return typeof fflate === "undefined" &&
        readings[n].entries.some(function (e) { return e.method === 8; });
    },
    close: function (n) {
      delete readings[n];
    },
    header: function (n) {
      var r = readings[n];
      if (r.next >= r.entries.length) return null;
      var e = r.current = r.entries[r.next++];
      r.block = null;
      return { name: e.name, utf8: e.utf8, folder: e.folder, encrypted: e.encrypted,
        size: e.link ? 0 : e.size };
    },
    name: function (n) {
      return readings[n].current.name;
    },
    block: function (n, size, sum) {
      var r = readings[n];
      try {
        if (!r.block) r.block = data(r.bytes, r.current);
        return r.block(size, sum);
      } catch (err) {
        return fail(r, err);
      }
    },
    why: function (n) {
      return readings[n].why;
    },
  };
})();
