// The page's ZIP reader (frontends/web/zipreader.js) on its own, in node: what each bad
// archive gives (the reasons the drive reports), deflated data read back whole, and
// mangled archives that only ever end in a reason, never in another exception, which
// would stop the program on the page.
//
//   node zipreader_test.mjs FRONTENDS_WEB
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import vm from "node:vm";
import zlib from "node:zlib";

import { check, finish } from "./checks.mjs";

const web = path.resolve(process.argv[2]);
const page = { fflate: createRequire(import.meta.url)(path.join(web, "node_modules/fflate")) };
vm.runInNewContext(fs.readFileSync(path.join(web, "zipreader.js"), "utf8") +
  "\nthis.zelzip = zelzip;", page);
const zip = page.zelzip;

// A ZIP of one entry: its data stored or deflated, with what its headers may be made to say.
function one(data, { method = 8, flags = 0, crc = zlib.crc32(data), size = data.length } = {}) {
  const packed = method === 8 ? zlib.deflateRawSync(data) : data, name = Buffer.from("A.ZEL");
  const head = Buffer.alloc(30), dir = Buffer.alloc(46), end = Buffer.alloc(22);
  for (const [b, sig, at] of [[head, 0x04034b50, 4], [dir, 0x02014b50, 6]]) {
    b.writeUInt32LE(sig, 0);
    b.writeUInt16LE(flags, at + 2);
    b.writeUInt16LE(method, at + 4);
    b.writeUInt32LE(crc, at + 10);
    b.writeUInt32LE(packed.length, at + 14);
    b.writeUInt32LE(size, at + 18);
    b.writeUInt16LE(name.length, at + 22);
  }
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(46 + name.length, 12);
  end.writeUInt32LE(30 + name.length + packed.length, 16);
  return Buffer.concat([head, name, packed, dir, name, end]);
}

// Lists bytes and reads every entry: the headers, each entry's bytes, or the reason.
function read(bytes) {
  let n;
  try {
    n = zip.open(new Uint8Array(bytes));
  } catch (e) {
    return { refused: e.message };
  }
  const entries = [];
  for (let h; (h = zip.header(n));) {
    const parts = [];
    let b;
    while ((b = zip.block(n, 65536)) && !b.broken) parts.push(Buffer.from(b.bytes));
    entries.push({ ...h, data: Buffer.concat(parts), why: b ? zip.why(n) : "" });
  }
  zip.close(n);
  return { entries };
}

const text = Buffer.from("a line of a pack's text\r\n".repeat(5000));
const whole = read(one(text)).entries?.[0];
check(whole && whole.why === "" && whole.data.equals(text), "a deflated entry is not read back whole");
check(read(one(text, { method: 0 })).entries?.[0]?.data.equals(text), "a stored entry is not read back whole");
check(read(one(text, { flags: 1 })).entries?.[0]?.encrypted === true, "an encrypted entry is not said to be");

const cases = [
  ["a wrong CRC", one(text, { crc: 1 }), "ZIP bad CRC"],
  ["a wrong size", one(text, { size: 10 }), "wrong size"],
  ["an unknown method", one(text, { method: 14 }), "Unsupported ZIP compression method (14)"],
  ["damaged deflate data", one(text, { method: 8 }).fill(0xff, 40, 60), "damaged ZIP entry"],
];
for (const [what, bytes, why] of cases) {
  const got = read(bytes).entries?.[0];
  check(got && got.why.includes(why), `${what}: "${got?.why}", not "${why}"`);
}
// The program keeps the CRC itself and passes it, as a signed 32-bit number: the reader
// checks the one it is given, stored or inflated.
for (const [what, spoil, why] of [["the right CRC", 0, ""], ["a wrong CRC", 1, "ZIP bad CRC"]]) {
  for (const method of [0, 8]) {
    const n = zip.open(new Uint8Array(one(text, { method })));
    zip.header(n);
    const parts = [];
    let sum = 0, b;
    while ((b = zip.block(n, 4096, (sum ^ spoil) | 0)) && !b.broken) {
      parts.push(Buffer.from(b.bytes));
      sum = zlib.crc32(b.bytes, sum);
    }
    const got = b ? zip.why(n) : "";
    check(got === why && (why !== "" || Buffer.concat(parts).equals(text)),
      `${what} kept by the caller (method ${method}): "${got}"`);
  }
}

const refusals = [
  ["plain text", Buffer.from("just some text, no archive"), "Unrecognized archive format"],
  ["a RAR archive", Buffer.from("Rar!\x1a\x07\x01\x00 and more"), "a RAR archive: the page reads ZIP archives only"],
  ["a 7-Zip archive", Buffer.from([0x37, 0x7a, 0xbc, 0xaf, 0x27, 0x1c, 0, 4]), "a 7-Zip archive"],
  ["a ZIP cut inside its data", one(text).subarray(0, 60), "truncated ZIP archive"],
];
for (const [what, bytes, why] of refusals) {
  const got = read(bytes).refused;
  check(got && got.includes(why), `${what}: "${got}", not "${why}"`);
}

// Whether the page must load the inflater first: only for compressed entries, and never
// an exception for what is no ZIP (opening it gives the reason).
for (const [bytes, wanted, what] of [
  [one(Buffer.from("text\r\n"), { method: 8 }), true, "a deflated entry"],
  [one(Buffer.from("text\r\n"), { method: 0 }), false, "a stored entry"],
  [Buffer.from("not a zip at all, only text"), false, "no ZIP"],
  [one(Buffer.from("text\r\n")).subarray(0, 40), false, "a ZIP cut before its directory"],
]) {
  let got;
  try {
    got = zip.inflates(new Uint8Array(bytes));
  } catch (e) {
    got = `an exception: ${e.message}`;
  }
  check(got === wanted, `${what}: inflates gives ${got}`);
}

// Mangled archives: a reason at most, never another exception.
let seed = 20;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
const sample = one(text.subarray(0, 3000));
let thrown = 0;
for (let i = 0; i < 3000; i++) {
  const bytes = Buffer.from(sample);
  for (let k = 1 + Math.floor(random() * 4); k > 0; k--) {
    bytes[Math.floor(random() * bytes.length)] = Math.floor(random() * 256);
  }
  try {
    const mangled = random() < 0.2 ? bytes.subarray(0, Math.floor(random() * bytes.length)) : bytes;
    zip.inflates(new Uint8Array(mangled));
    read(mangled);
  } catch (e) {
    if (thrown++ === 0) console.log(`  the first: ${e.stack}`);
  }
}
check(thrown === 0, `${thrown} of 3000 mangled archives ended in an exception, not a reason`);

finish("web zip reader test");
