// The web page for real: build-web/ served from 127.0.0.1 to Debian's chromium, driven
// by puppeteer-core. The lister, a viewed file, the information page mid-glide and the
// exit sweep must be, dot for dot, the pictures the pictures tool draws headless (the
// window's smoke test holds the window to the same bytes); every picture of a glide is
// the first one moved by whole scan lines; Esc, Esc ends with status 0 and the exit
// screen's cursor blinking; "Run again" starts a new run; picked files are listed and
// viewed; a picked folder is entered with its own screens; every ending keeps its last
// picture; earlier picks are freed; the browser keeps its own keys; a phone's page fits
// and is driven by touch; a page opened as a file says how to serve it. Every wait polls
// with a deadline. The note on the font's licence is under the picture, with the
// licences' texts beside the page.
//
//   node web_test.mjs BUILD_WEB PICTURES PACKDIR
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launchOrFail, rendererMemory, serve } from "./browser.mjs";
import { check, finish, sleep, until } from "./checks.mjs";

const [root, picturesTool, pack] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zelweb-"));

// The pictures the headless runs draw.
const expected = path.join(work, "expected");
fs.mkdirSync(expected);
execFileSync(picturesTool, [pack, expected], { stdio: "ignore" });
const expectedUrl = (name) =>
  "data:image/png;base64," + fs.readFileSync(path.join(expected, name)).toString("base64");

const server = await serve(root);
const browser = await launchOrFail(path.join(work, "profile"));


try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.setViewport({ width: 1500, height: 1200 });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const text = () => page.evaluate(() => window.zelview.text());
  const shows = (s) => until(async () => (await text()).includes(s));
  const gone = (s) => until(async () => !(await text()).includes(s));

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
    const w = { seen: false, count: 0, last: 0, first: null, shifts: new Set(), broken: 0 };
    window.watched = w;
    window.zelview.watch(() => {
      const now = window.zelview.pixels();
      w.count++;
      w.last = performance.now();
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
  // Until the watched run has drawn a picture and then none for a second: a loaded
  // machine draws a glide slower than the program would like, never in a set time.
  const settled = () => until(() => page.evaluate(() =>
    window.watched.count > 0 && performance.now() - window.watched.last > 1000), 30000);
  // Until the picture has stayed the same for a second.
  const still = () => page.evaluate(async () => {
    const hash = () => {
      const d = window.zelview.pixels();
      let h = 0;
      for (let i = 0; i < d.length; i += 4) h = (Math.imul(h, 31) + d[i] + d[i + 1] + d[i + 2]) | 0;
      return h;
    };
    let was = hash(), since = performance.now();
    for (const end = since + 30000; performance.now() < end;) {
      await new Promise((ok) => setTimeout(ok, 50));
      const now = hash();
      if (now !== was) [was, since] = [now, performance.now()];
      else if (performance.now() - since > 1000) return true;
    }
    return false;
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

  // Under the picture, the note on the font the page carries: its licence, whose text is
  // in the folder, where its source is, and our own licence, in the folder too.
  const fontNote = await page.evaluate(() => {
    const n = document.getElementById("licence");
    if (!n) return null;
    return {
      text: n.textContent,
      links: [...n.querySelectorAll("a")].map((a) => a.getAttribute("href")),
      below: n.getBoundingClientRect().top >=
        document.getElementById("screen").getBoundingClientRect().bottom,
    };
  });
  check(fontNote !== null && fontNote.below, "there is no note on the font under the picture");
  if (fontNote) {
    check(/console font .* console-data, under the GNU General Public License, version 2/
      .test(fontNote.text), `the note does not give the font's licence: ${fontNote.text}`);
    const inFolder = (href) =>
      fontNote.links.includes(href) && fs.existsSync(path.join(root, href)) ?
        fs.readFileSync(path.join(root, href), "utf8") : "";
    check(/^\s*GNU GENERAL PUBLIC LICENSE\s+Version 2,/.test(inFolder("GPL-2.txt")),
      "the note does not link to the GPL-2's text beside the page");
    check(inFolder("LICENSE.txt") ===
      fs.readFileSync(new URL("../../../LICENSE", import.meta.url), "utf8"),
    "the note does not link to our LICENSE beside the page");
    check(fontNote.links.some((href) => /^https:.*console-data/.test(href)),
      `the note does not say where the font's source is: ${fontNote.links.join(" ")}`);
  }

  // A key the page names (F1: the help) and back with Esc, the screen as it was.
  await keys("F1");
  check(await shows("ZEL-VIEW Online Help"), "F1 opened no help");
  await keys("ArrowDown", "Escape");
  check(await gone("ZEL-VIEW Online Help"), "Esc did not close the help");
  check(await until(async () => await differingFrom("lister.png") === 0),
    "the lister is not as it was after the help");

  // A file from the lister: TIDES.ZEL two pages and a line down.
  await keys("ArrowDown", "ArrowDown", "ArrowDown", "Enter");
  check(await gone("ZELINFO.ZEL"), "Enter on TIDES.ZEL opened no viewer");
  await keys("PageDown", "PageDown", "ArrowDown");
  check(await until(async () => await differingFrom("viewer.png") === 0),
    "the viewer's picture is not the window's");

  // The information page: three glides, every picture whole scan lines from the first.
  await keys("Escape");
  check(await shows("ZELINFO.ZEL"), "Esc in the viewer did not return to the lister");
  await keys("ArrowUp", "ArrowUp", "ArrowUp", "Enter");
  check(await until(async () => await differingFrom("lister.png") > 0),
    "Enter on ZELINFO.ZEL did not leave the lister");
  check(await still(), "the information page never came to rest");
  await watch("infopage.png", true);
  await keys("ArrowDown", "ArrowDown", "ArrowDown");
  check(await settled(), "the glides never came to rest");
  let w = await watched();
  check(w.seen, "the information page never showed the window's mid-glide picture");
  check(w.count >= 40 && w.broken === 0, `a glide drew ${w.count} pictures, ${w.broken} not whole scan lines`);
  check(w.shifts.some((k) => k % 16 !== 0), "the information page jumped instead of gliding");

  // Esc, Esc: the exit screen, its sweep, and status 0.
  await keys("Escape");
  check(await shows("ZELINFO.ZEL"), "Esc on the information page did not return to the lister");
  await watch("exit.png", false);
  await keys("Escape");
  check(await until(() => page.evaluate(() => window.zelview.exited() !== null)),
    "the run never ended");
  w = await watched();
  check(await page.evaluate(() => window.zelview.exited()) === 0, "the run did not end with 0");
  check(w.seen, "the exit sweep never showed the window's picture");

  // The exit screen stays, its cursor blinking at column 1 of row 21 (the cell's dots
  // change; every other dot keeps still).
  const states = new Set(), rest = new Set();
  for (const end = Date.now() + 800; Date.now() < end; await sleep(25)) {
    const [cell, others] = await page.evaluate(() => {
      const d = window.zelview.pixels();
      let cell = "", others = 0;
      for (let y = 320; y < 336; y++) for (let x = 0; x < 9; x++) cell += d[(y * 720 + x) * 4 + 1] > 0 ? 1 : 0;
      for (let i = 0; i < 320 * 720 * 4; i += 4) others = (Math.imul(others, 31) + d[i] + d[i + 1] + d[i + 2]) | 0;
      return [cell, others];
    });
    states.add(cell);
    rest.add(others);
  }
  check(states.size === 2 && rest.size === 1,
    `the exit screen's cursor does not blink at column 1 of row 21 (${states.size} states of its cell, ${rest.size} of the rest)`);

  // Only the keys the program reads are taken from the browser.
  const taken = (init) => page.evaluate((init) => !window.dispatchEvent(
    new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init })), init);
  const browsers = [{ key: "f", ctrlKey: true }, { key: "l", ctrlKey: true }, { key: "r", ctrlKey: true },
    { key: "p", ctrlKey: true }, { key: "s", ctrlKey: true }, { key: "-", ctrlKey: true },
    { key: "0", ctrlKey: true }, { key: "=", ctrlKey: true }, { key: "ArrowLeft", altKey: true },
    { key: "F3" }, { key: "F5" }, { key: "F6" }, { key: "F11" }, { key: "F12" },
    { key: "I", ctrlKey: true, shiftKey: true }, { key: "c", metaKey: true }, { key: "Tab", shiftKey: true }];
  const programs = [{ key: "Escape" }, { key: "ArrowDown" }, { key: "PageDown" }, { key: "F1" },
    { key: "Tab" }, { key: "s" }, { key: "S", shiftKey: true }, { key: "é" }, { key: "c", ctrlKey: true },
    { key: "Cancel", ctrlKey: true }];
  for (const k of browsers) check(!(await taken(k)), `the page took the browser's key ${JSON.stringify(k)}`);
  for (const k of programs) check(await taken(k), `the page left the program's key ${JSON.stringify(k)}`);
  await page.evaluate(() => window.getSelection().selectAllChildren(document.getElementById("below")));
  check(!(await taken({ key: "c", ctrlKey: true })), "Ctrl-C over a text selection does not copy it");
  await page.evaluate(() => window.getSelection().removeAllRanges());

  // Run again: the lister, as at the start.
  await page.click("#again");
  check(await until(async () => await differingFrom("lister.png") === 0),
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

  // Ctrl-C: "^C" on the last picture, status 255.
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyC");
  await page.keyboard.up("Control");
  check(await until(() => page.evaluate(() => window.zelview.exited() === 255)),
    "Ctrl-C did not end the run with 255");
  check((await text()).includes("^C"), "the picture after Ctrl-C shows no ^C");

  // A picked folder: the run starts in it, with its own screens.
  const folder = path.join(work, "MYPACK");
  fs.mkdirSync(folder);
  for (const name of fs.readdirSync(pack)) {
    if (name.endsWith(".ZEL")) fs.copyFileSync(path.join(pack, name), path.join(folder, name));
  }
  const art = fs.readFileSync(path.join(pack, "ZELVIEW.ART"), "utf8");
  check(art.includes("╡ ZEL-View v2.0 ╞"), "the sample pack's lister title is not where the test looks");
  fs.writeFileSync(path.join(folder, "ZELVIEW.ART"), art.replace("╡ ZEL-View v2.0 ╞", "╡ Tide Pool 2.0 ╞"));
  await (await page.$("#pickdir")).uploadFile(folder);
  check(await shows("Tide Pool 2.0"), "a picked folder's own screens are not used");
  check((await text()).includes("TIDES.ZEL"), "a picked folder's files are not listed");

  // A run-time failure (the listed files gone before one is opened): its report and its
  // reason below the picture, the lister's picture kept.
  await page.evaluate(() => {
    const fs = Module.zel.fs, dir = fs.cwd();
    for (const name of fs.readdir(dir)) if (name.endsWith(".ZEL")) fs.unlink(dir + "/" + name);
  });
  await keys("ArrowDown", "Enter");
  check(await until(() => page.evaluate(() => window.zelview.exited() === 2)),
    "opening a vanished file did not end the run with 2");
  const report = await page.evaluate(() => document.getElementById("out").textContent);
  check(/^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.\n/.test(report) &&
    /MYPACK\/[A-Z]+\.ZEL: No such file or directory/.test(report),
  `the failure's report and reason are not below the picture: "${report}"`);
  check((await text()).includes("Tide Pool 2.0"), "the failure's last picture is not the lister's");

  // A file the browser refuses to read (too large for it) is named; the others are used.
  const huge = path.join(work, "HUGE.ZEL");
  fs.closeSync(fs.openSync(huge, "w"));
  fs.truncateSync(huge, 3 * 2 ** 30);
  await input.uploadFile(huge, dropped);
  check(await until(() => page.evaluate(() =>
    document.getElementById("note").textContent.includes("HUGE.ZEL"))), "a refused file is not named");
  check(await shows("DROPPED.ZEL"), "the readable file beside a refused one is not listed");
  fs.rmSync(huge);

  // A 65 MB file over the page's 64 MB memory cap (its 1.4 million lines count 104 bytes
  // each): the lister's last picture says so, status 255.
  const bigLine = "a line of a file too large for the page's memory\r\n";
  const big = path.join(work, "BIG.ZEL");
  fs.writeFileSync(big, bigLine.repeat(Math.ceil(65 * 2 ** 20 / bigLine.length)));
  await input.uploadFile(big);
  check(await shows("BIG.ZEL"), "a 65 MB file is not listed");
  await keys("ArrowDown", "Enter");
  check(await shows("Insufficient memory to load"), "a 65 MB file does not end with Insufficient memory");
  check(await page.evaluate(() => window.zelview.exited()) === 255, "Insufficient memory did not end with 255");
  fs.rmSync(big);

  // Five picks of the same 50 MB file: each frees the one before. The page settles once
  // early on (seen under load: 241 MiB after a pick, then a flat 252), so the five are
  // counted from the second pick on.
  const fifty = path.join(work, "FIFTY.ZEL");
  fs.writeFileSync(fifty, bigLine.repeat(Math.ceil(50 * 2 ** 20 / bigLine.length)));
  const cdp = await page.createCDPSession();
  const memory = [];
  const drops = () => page.evaluate(() =>
    Module.zel.fs.readdir("/dropped").filter((n) => n !== "." && n !== "..").join(","));
  for (let i = 0; i < 7; i++) {
    const before = await drops();
    await input.uploadFile(fifty);
    check(await until(async () => {
      const now = await drops();
      return now !== before && !now.includes(",");
    }), `pick ${i + 1} of the 50 MB file did not replace the one before`);
    check(await shows("FIFTY.ZEL"), "a 50 MB file is not listed");
    await cdp.send("HeapProfiler.collectGarbage");
    await sleep(500);
    memory.push(rendererMemory(browser));
  }
  const grown = (memory[6] - memory[1]) / 2 ** 20;
  console.log(`page memory over seven picks of 50 MB (five counted from the second): ${memory.map((b) => (b / 2 ** 20).toFixed(1)).join(", ")} MiB`);
  check(grown <= 5, `five picks of a 50 MB file grew the page's memory by ${grown.toFixed(1)} MiB`);
  fs.rmSync(fifty);

  // Without the focus the picture says "click to type"; with it, nothing covers it.
  const clickToType = () => page.evaluate(() => document.getElementById("click").offsetHeight > 0);
  const other = await browser.newPage();
  await other.bringToFront();
  check(await until(clickToType), "a page without the focus does not say click to type");
  await other.close();
  await page.bringToFront();
  check(await until(async () => !(await clickToType())), "a page with the focus is still covered");

  check(errors.length === 0, `the page reported errors: ${errors.join("; ")}`);
  await page.close();

  // A phone, upright and sideways: the picture fits the width at 4:3 with nothing
  // overflowing; the on-screen keys move the bar and open a file; a swipe moves the
  // viewer as Up and Down do.
  const phone = await browser.newPage();
  phone.on("pageerror", (e) => errors.push(e.message));
  await phone.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await phone.goto(`http://127.0.0.1:${server.address().port}/`);
  const phoneText = () => phone.evaluate(() => window.zelview.text());
  const fits = () => phone.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    const page = document.documentElement;
    return { overflow: page.scrollWidth > page.clientWidth, width: page.clientWidth,
      left: r.left, right: r.right, w: r.width, h: r.height };
  });
  check(await until(async () => (await phoneText()).includes("ZELINFO.ZEL")),
    "the lister never came up on a phone");
  for (const [w, h] of [[390, 844], [844, 390]]) {
    await phone.setViewport({ width: w, height: h, isMobile: true, hasTouch: true });
    await sleep(200);
    const f = await fits();
    check(!f.overflow && f.left >= 0 && f.right <= f.width && Math.abs(f.h - f.w * 0.75) <= 1 &&
      f.h <= h && (w < h ? f.w >= w - 1 : f.w >= 300), `at ${w}x${h} the picture does not fit: ${JSON.stringify(f)}`);
  }
  await phone.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  const onScreen = async (...names) => {
    for (const k of names) await phone.tap(`#keys button[data-key="${k}"]`);
  };
  await onScreen("ArrowDown", "ArrowDown", "ArrowDown", "Enter");
  check(await until(async () => !(await phoneText()).includes("ZELINFO.ZEL")),
    "the on-screen keys did not open TIDES.ZEL");
  const first = await phoneText();
  const box = await (await phone.$("#screen")).boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.8;
  await phone.touchscreen.touchStart(x, y);
  for (let k = 1; k <= 10; k++) await phone.touchscreen.touchMove(x, y - k * box.height * 0.05);
  await phone.touchscreen.touchEnd();
  check(await until(async () => (await phoneText()) !== first), "a swipe up did not move the viewer");
  check(await until(async () => {
    await phone.touchscreen.touchStart(x, box.y + box.height * 0.2);
    await phone.touchscreen.touchMove(x, box.y + box.height * 0.9);
    await phone.touchscreen.touchEnd();
    return (await phoneText()) === first;
  }), "a swipe down did not move the viewer back");
  // The search prompt, typed on the device's keyboard (its characters arrive as input,
  // with no key events of their own).
  await onScreen("s");
  await phone.tap("#keyboard");
  check(await phone.evaluate(() => document.activeElement.id === "typing"),
    "abc did not give the device's keyboard a field to type in");
  await phone.keyboard.sendCharacter("qzx");
  check(await until(async () => (await phoneText()).includes("qzx")),
    "what the device's keyboard typed did not reach the search prompt");
  await onScreen("Enter");
  check(await until(async () => (await phoneText()).includes("String Not Found!")),
    "Enter on the on-screen keys did not search");
  await phone.close();

  // Opened as a file, the page says how to serve it.
  const local = await browser.newPage();
  await local.goto("file://" + path.join(root, "index.html"));
  const said = await local.evaluate(() => {
    const note = document.getElementById("note");
    return note.offsetHeight > 0 ? note.textContent : "";
  });
  check(said.includes("python3 -m http.server"), `a page opened as a file does not say how to serve it: "${said}"`);
  check(errors.length === 0, `the pages reported errors: ${errors.join("; ")}`);
} catch (e) {
  check(false, `the test stopped: ${e.message}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

finish("web test");
