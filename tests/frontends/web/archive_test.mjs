// Archives on the page, in Debian's chromium: the page's own pack (PACK.ZIP beside it)
// and ?pack= of one of the same site are listed inside the archive with the pack's own
// screens; a large one's fetch shows its progress; a missing one and one of another site
// say so on the page. A picked ZIP among other files is entered at once: an entry is
// viewed, ".." leads out to the other files; an archive inside it is entered with Enter.
// Names without the UTF-8 flag are code page
// 437's glyphs, those with it UTF-8; a ZIP cut before its directory is listed, one cut
// inside an entry ends the run with the terminal's failure report, and so does an entry
// viewed whose bytes do not give its CRC.
//
//   node archive_test.mjs BUILD_WEB
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { launchOrFail, serve } from "./browser.mjs";
import { check, finish, until } from "./checks.mjs";

const root = path.resolve(process.argv[2]);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zelwebzip-"));

// A ZIP of stored entries, each a [name as bytes, data, UTF-8 flag].
function zip(entries) {
  const locals = [], central = [];
  let at = 0;
  for (const [name, data, utf8] of entries) {
    const head = Buffer.alloc(30), dir = Buffer.alloc(46);
    const flags = utf8 ? 0x800 : 0, crc = zlib.crc32(data);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(flags, 6);
    head.writeUInt32LE(crc, 14);
    head.writeUInt32LE(data.length, 18);
    head.writeUInt32LE(data.length, 22);
    head.writeUInt16LE(name.length, 26);
    dir.writeUInt32LE(0x02014b50, 0);
    dir.writeUInt16LE(20, 4);
    dir.writeUInt16LE(20, 6);
    dir.writeUInt16LE(flags, 8);
    dir.writeUInt32LE(crc, 16);
    dir.writeUInt32LE(data.length, 20);
    dir.writeUInt32LE(data.length, 24);
    dir.writeUInt16LE(name.length, 28);
    dir.writeUInt32LE(at, 42);
    locals.push(head, name, data);
    central.push(dir, name);
    at += 30 + name.length + data.length;
  }
  const size = central.reduce((n, b) => n + b.length, 0), end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(size, 12);
  end.writeUInt32LE(at, 16);
  return Buffer.concat([...locals, ...central, end]);
}

// The page's own pack is stored; the same entries deflated, as most ZIPs come, take the
// inflater's way.
const lowtide = execFileSync("python3", ["-c", `
import io, sys, zipfile
source, out = zipfile.ZipFile(sys.argv[1]), io.BytesIO()
with zipfile.ZipFile(out, "w") as deflated:
    for entry in source.infolist():
        deflated.writestr(entry, source.read(entry), zipfile.ZIP_DEFLATED)
sys.stdout.buffer.write(out.getvalue())`, path.join(root, "PACK.ZIP")]);
const line = "A line of the large pack, long enough to fill it quickly.\r\n";
const big = zip([[Buffer.from("BIG.ZEL"), Buffer.from(line.repeat(Math.ceil((24 << 20) / line.length))), false]]);
const server = await serve(root, { "/PACKS/LOWTIDE.ZIP": lowtide, "/PACKS/BIG.ZIP": big });
const site = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchOrFail(path.join(work, "profile"));


try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.setViewport({ width: 1500, height: 1200 });
  const text = () => page.evaluate(() => window.zelview.text());
  const shows = (s) => until(async () => (await text()).includes(s));
  const gone = (s) => until(async () => !(await text()).includes(s));
  const said = (id, s) => until(() => page.evaluate((id, s) =>
    document.getElementById(id).textContent.includes(s), id, s));
  const keys = async (...names) => {
    for (const k of names) await page.keyboard.press(k);
  };

  // The page's own pack and ?pack= of one of its site: inside the archive at once.
  for (const address of ["", "?pack=PACKS/LOWTIDE.ZIP"]) {
    await page.goto(site + address);
    check(await shows("TIDES.ZEL"), `${address || "the page's own pack"}: not listed`);
    check(await shows("vellum circle"), `${address || "the page's own pack"}: not its own screens`);
    const inflater = await page.evaluate(() =>
      performance.getEntriesByType("resource").some((e) => e.name.endsWith("/fflate.js")));
    check(inflater === Boolean(address),
      `${address || "the page's own pack"}: the inflater ${inflater ? "loaded" : "not loaded"}`);
  }

  // A large one shows how far its fetch has come.
  await page.goto(site + "?pack=PACKS/BIG.ZIP");
  check(await shows("BIG.ZEL"), "the large pack is not listed");
  const fractions = await page.evaluate(() => window.zelview.fetched());
  check(fractions.some((f) => f > 0 && f < 1) && fractions.at(-1) === 1,
    `the large pack's progress did not go from part to whole: ${fractions.slice(0, 5)}`);
  check(await page.evaluate(() => getComputedStyle(document.getElementById("fetching")).display === "none"),
    "the progress bar stays once the pack is in");

  // A missing pack and one of another site are said on the page.
  const refused = [
    ["?pack=PACKS/MISSING.ZIP", "could not be fetched: 404"],
    ["?pack=http://example.com/X.ZIP", "this page opens packs of its own site only"],
    ["?pack=//example.com/X.ZIP", "this page opens packs of its own site only"],
  ];
  for (const [address, message] of refused) {
    await page.goto(site + address);
    check(await said("note", message), `${address}: no "${message}" on the page`);
  }

  // A ZIP picked among other files: entered at once, an entry viewed, ".." out to the rest.
  await page.goto(site);
  await shows("TIDES.ZEL");
  const zipFile = path.join(work, "LOWTIDE.ZIP"), other = path.join(work, "HERE.ZEL");
  fs.writeFileSync(zipFile, lowtide);
  fs.writeFileSync(other, "just text\r\n");
  await (await page.$("#pick")).uploadFile(zipFile, other);
  check(await until(async () => (await text()).includes("vellum circle") &&
    !(await text()).includes("HERE.ZEL")), "a picked ZIP is not entered at once");
  await keys("ArrowDown", "Enter");
  check(await gone("pick one"), "an entry of a picked ZIP is not viewed");
  await keys("Escape");
  check(await shows("pick one"), "not back in the lister from the entry");
  await keys("m", "Delete", "Delete", "Delete", "Delete", "Delete", "*", ".", "*", "Enter");
  check(await shows("..           DIR"), "no way out of the archive under *.*");
  await keys("ArrowDown", "ArrowDown", "Enter");
  check(await shows("HERE.ZEL"), "\"..\" at the archive's top does not lead to the files beside it");
  check(await shows("LOWTIDE.ZIP"), "the archive is not among the files beside it");

  // Names: code page 437 without the flag, UTF-8 with it; then a damaged archive.
  const names = path.join(work, "NAMES.ZIP");
  fs.writeFileSync(names, zip([
    [Buffer.from([0x43, 0x41, 0x46, 0x82, 0x2e, 0x5a, 0x45, 0x4c]), Buffer.from("dos\r\n"), false],
    [Buffer.from("ÖRE.ZEL"), Buffer.from("utf-8\r\n"), true],
    [Buffer.from("INNER.ZIP"), zip([[Buffer.from("DEEP.ZEL"), Buffer.from("deep\r\n"), false]]), false],
  ]));
  await (await page.$("#pick")).uploadFile(names);
  check(await shows("CAFé.ZEL"), "a name without the UTF-8 flag is not code page 437's");
  check(await shows("ÖRE.ZEL"), "a name with the UTF-8 flag is not UTF-8");
  // An archive inside the archive, the sixth entry under *.*, is entered with Enter.
  await keys("m", "Delete", "Delete", "Delete", "Delete", "Delete", "*", ".", "*", "Enter");
  check(await shows("INNER.ZIP"), "an archive inside an archive is not listed under *.*");
  await keys(...Array(5).fill("ArrowDown"), "Enter");
  check(await shows("DEEP.ZEL"), "an archive inside an archive is not entered with Enter");
  // Cut before its directory, its entries are still there; cut inside an entry, it fails.
  const cut = path.join(work, "CUT.ZIP");
  fs.writeFileSync(cut, lowtide.subarray(0, lowtide.readUInt32LE(lowtide.length - 6)));
  await (await page.$("#pick")).uploadFile(cut);
  check(await shows("vellum circle") && await shows("TIDES.ZEL"),
    "a ZIP cut before its directory is not listed with its own screens");
  const broken = path.join(work, "BROKEN.ZIP");
  fs.writeFileSync(broken, lowtide.subarray(0, 3000));
  await (await page.$("#pick")).uploadFile(broken);
  check(await said("out", "Runtime error 030 at 1000:0006"),
    "a damaged archive does not end with the terminal's failure report");
  check(await said("out", "truncated ZIP archive"), "a damaged archive's report does not say why");
  // An entry whose bytes do not give its CRC ends the run with that reason when viewed.
  const summed = zip([[Buffer.from("SUM.ZEL"), Buffer.from("summed\r\n"), false]]);
  const central = summed.indexOf(Buffer.from([0x50, 0x4b, 1, 2]));
  for (const at of [14, central + 16]) summed.writeUInt32LE(summed.readUInt32LE(at) ^ 1, at);
  const wrongSum = path.join(work, "SUM.ZIP");
  fs.writeFileSync(wrongSum, summed);
  await (await page.$("#pick")).uploadFile(wrongSum);
  check(await shows("SUM.ZEL"), "a ZIP with a wrong CRC is not listed");
  await keys("ArrowDown", "Enter");
  check(await said("out", "ZIP bad CRC"), "an entry with a wrong CRC is not refused for it");

  check(errors.length === 0, `errors on the page: ${errors.join("; ")}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
finish("web archive test");
