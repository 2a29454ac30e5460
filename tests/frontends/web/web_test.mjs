// The web page for real: build-web/ served from 127.0.0.1 to Debian's chromium, driven
// by puppeteer-core. The lister, a viewed file, the information page mid-glide and the
// exit sweep must be, dot for dot, the pictures the pictures tool draws headless (the
// window's smoke test holds the window to the same bytes); every picture of a glide is
// the first one moved by whole scan lines; Esc, Esc ends with status 0; "Run again"
// starts a new run; picked files are listed and viewed. Every wait polls with a
// deadline.
//
//   node web_test.mjs BUILD_WEB PICTURES PACKDIR
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launch, serve } from "./browser.mjs";

const [root, picturesTool, pack] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zelweb-"));
let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) {
    passed++;
  } else {
    failed++;
    console.log(`FAIL: ${what}`);
  }
}

// The pictures the headless runs draw.
const expected = path.join(work, "expected");
fs.mkdirSync(expected);
execFileSync(picturesTool, [pack, expected], { stdio: "ignore" });
const expectedUrl = (name) =>
  "data:image/png;base64," + fs.readFileSync(path.join(expected, name)).toString("base64");

const server = await serve(root);
let browser;
try {
  browser = await launch(path.join(work, "profile"));
} catch (e) {
  console.log(`FAIL: ${e.message}`);
  process.exit(1);
}

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
async function until(what, test, ms = 10000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(20)) {
    if (await test()) return true;
  }
  return false;
}

try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.setViewport({ width: 1500, height: 1200 });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const text = () => page.evaluate(() => window.zelview.text());
  const shows = (s) => until(s, async () => (await text()).includes(s));
  const gone = (s) => until(s, async () => !(await text()).includes(s));

  // In the page: the dots of an expected picture, and how many dots of the picture now
  // shown differ from them.
  await page.evaluate(() => {
    window.expectedDots = (url) => new Promise((ok) => {
      const image = new Image();
      image.onload = () => {
        const c = document.createElement("canvas");
        c.width = 720;
        c.height = 400;
        const g = c.getContext("2d");
        g.drawImage(image, 0, 0);
        ok(g.getImageData(0, 0, 720, 400).data);
      };
      image.src = url;
    });
    window.differing = (a, b) => {
      let n = 0;
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
      }
      return n;
    };
  });
  const differingFrom = (name) => page.evaluate(async (url) =>
    window.differing(window.zelview.pixels(), await window.expectedDots(url)), expectedUrl(name));
  // Watches every picture drawn from now on: whether the expected one is among them, and
  // for a glide, whether each is the first moved up by whole scan lines above the row
  // the title bar holds.
  const watch = (name, glide) => page.evaluate(async (url, glide) => {
    const want = await window.expectedDots(url);
    const w = { seen: false, count: 0, first: null, shifts: new Set(), broken: 0 };
    window.watched = w;
    window.zelview.watch(() => {
      const now = window.zelview.pixels();
      w.count++;
      if (!w.seen && window.differing(now, want) === 0) w.seen = true;
      if (!glide) return;
      if (!w.first) {
        w.first = now;
        return;
      }
      const top = 384;  // the title bar's first scan line
      const hashes = (dots) => {
        const out = [];
        for (let y = 0; y < top; y++) {
          let h = 2166136261;
          for (let i = y * 2880; i < (y + 1) * 2880; i += 4) {
            h = Math.imul(h ^ (dots[i] | dots[i + 1] << 8 | dots[i + 2] << 16), 16777619);
          }
          out.push(h);
        }
        return out;
      };
      if (!w.firstRows) w.firstRows = hashes(w.first);
      const rows = hashes(now);
      let found = -1;
      for (let k = 0; k < top && found < 0; k++) {
        let same = true;
        for (let y = 0; y + k < top && same; y++) same = rows[y] === w.firstRows[y + k];
        for (let i = 0; i < (top - k) * 2880 && same; i++) same = now[i] === w.first[i + k * 2880];
        if (same) found = k;
      }
      if (found < 0) w.broken++; else w.shifts.add(found);
    });
  }, expectedUrl(name), glide);
  const watched = () => page.evaluate(() => {
    window.zelview.watch(null);
    const w = window.watched;
    return { seen: w.seen, count: w.count, broken: w.broken, shifts: [...w.shifts] };
  });
  const keys = async (...names) => {
    for (const k of names) await page.keyboard.press(k);
  };

  // The lister as it starts.
  check(await shows("ZELINFO.ZEL"), "the lister never came up");
  check(await differingFrom("lister.png") === 0, "the lister's picture is not the window's");
  check(await page.evaluate(async (url) => window.differing(
    await window.expectedDots(window.zelview.picture()), await window.expectedDots(url)) === 0,
  expectedUrl("lister.png")), "picture() is not the lister's picture");

  // A key the page names (F1: the help) and back with Esc, the screen as it was.
  await keys("F1");
  check(await shows("ZEL-VIEW Online Help"), "F1 opened no help");
  await keys("ArrowDown", "Escape");
  check(await gone("ZEL-VIEW Online Help"), "Esc did not close the help");
  check(await until("lister", async () => await differingFrom("lister.png") === 0),
    "the lister is not as it was after the help");

  // A file from the lister: TIDES.ZEL two pages and a line down.
  await keys("ArrowDown", "ArrowDown", "ArrowDown", "Enter");
  check(await gone("ZELINFO.ZEL"), "Enter on TIDES.ZEL opened no viewer");
  await keys("PageDown", "PageDown", "ArrowDown");
  check(await until("viewer", async () => await differingFrom("viewer.png") === 0),
    "the viewer's picture is not the window's");

  // The information page: three glides, every picture whole scan lines from the first.
  await keys("Escape");
  check(await shows("ZELINFO.ZEL"), "Esc in the viewer did not return to the lister");
  await keys("ArrowUp", "ArrowUp", "ArrowUp", "Enter");
  await sleep(500);
  await watch("infopage.png", true);
  await keys("ArrowDown", "ArrowDown", "ArrowDown");
  await sleep(1500);
  let w = await watched();
  check(w.seen, "the information page never showed the window's mid-glide picture");
  check(w.count >= 40 && w.broken === 0, `a glide drew ${w.count} pictures, ${w.broken} not whole scan lines`);
  check(w.shifts.some((k) => k % 16 !== 0), "the information page jumped instead of gliding");

  // Esc, Esc: the exit screen, its sweep, and status 0.
  await keys("Escape");
  check(await shows("ZELINFO.ZEL"), "Esc on the information page did not return to the lister");
  await watch("exit.png", false);
  await keys("Escape");
  check(await until("exit", () => page.evaluate(() => window.zelview.exited() !== null)),
    "the run never ended");
  w = await watched();
  check(await page.evaluate(() => window.zelview.exited()) === 0, "the run did not end with 0");
  check(w.seen, "the exit sweep never showed the window's picture");

  // Run again: the lister, as at the start.
  await page.click("#again");
  check(await until("again", async () => await differingFrom("lister.png") === 0),
    "Run again did not bring the lister back");
  check(await page.evaluate(() => window.zelview.exited()) === null, "a new run still reports an exit");

  // Picked files: listed, then viewed; a lone file the mask would hide opens at once.
  const dropped = path.join(work, "DROPPED.ZEL");
  // Over a megabyte, so the loader reads it in many blocks (on the page's one thread).
  fs.writeFileSync(dropped, "A dropped line of text\r\n" +
    "a line to make the file long enough\r\n".repeat(30000) + "the very last line\r\n");
  const input = await page.$("#pick");
  await input.uploadFile(dropped);
  check(await shows("DROPPED.ZEL"), "a picked file is not listed");
  await keys("ArrowDown", "Enter");
  check(await shows("A dropped line of text"), "a picked file is not viewed");
  await keys("End");
  check(await shows("the very last line"), "End in a picked file of a megabyte");
  const note = path.join(work, "note.txt");
  fs.writeFileSync(note, "Plain notes, not a pack file\r\n");
  await input.uploadFile(note);
  check(await shows("Plain notes, not a pack file"), "a lone picked text file is not viewed");

  check(errors.length === 0, `the page reported errors: ${errors.join("; ")}`);
} catch (e) {
  check(false, `the test stopped: ${e.message}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

console.log(`web test: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
