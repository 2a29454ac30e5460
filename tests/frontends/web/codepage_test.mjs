// The page in another code page: the sample pack in 866 (examples/pack866) picked into
// the page, whose ZELVIEW.ART chooses 866. Its Cyrillic names in the lister and a file's
// text must come up, and every cell of those pictures must be dot for dot the glyph
// that console-data's 866 font (read here, apart from the program) has for the cell's
// byte: the glyph's dots in one colour, the rest of the cell in another.
//
//   node codepage_test.mjs BUILD_WEB PACK866DIR
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { launchOrFail, serve } from "./browser.mjs";
import { check, finish, until } from "./checks.mjs";

const [root, pack] = process.argv.slice(2).map((p) => path.resolve(p));
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zelweb866-"));

// The font: a PSF1 file of 256 glyphs of 16 lines in the code page's order.
const font = zlib.gunzipSync(fs.readFileSync("/usr/share/consolefonts/cp866-8x16.psf.gz"));
const glyph = (b) => font.subarray(4 + b * 16, 4 + b * 16 + 16);
// Each character shown back to its byte: 866's upper half as the WHATWG decoder has it,
// ASCII, and the glyphs every DOS font draws at 1-31 and 127.
const byteOf = new Map();
const low = [0x20, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
  0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0xB6, 0xA7, 0x25AC, 0x21A8,
  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC];
low.forEach((u, b) => byteOf.set(String.fromCodePoint(u), b));
for (let b = 32; b < 127; b++) byteOf.set(String.fromCharCode(b), b);
byteOf.set("\u2302", 127);
const upper = new TextDecoder("ibm866").decode(Uint8Array.from({ length: 128 }, (_, i) => 128 + i));
[...upper].forEach((ch, i) => { if (!byteOf.has(ch)) byteOf.set(ch, 128 + i); });

// The cells whose dots are not their byte's glyph in two colours.
function wrongCells(text, dots) {
  const rows = text.split("\n");
  let wrong = 0;
  for (let r = 0; r < 25; r++) {
    const chars = [...rows[r]];
    for (let c = 0; c < 80; c++) {
      const b = byteOf.get(chars[c]);
      if (b === undefined) {
        wrong++;
        continue;
      }
      const g = glyph(b);
      let on = null, off = null, ok = true;
      for (let y = 0; y < 16 && ok; y++) {
        for (let x = 0; x < 8 && ok; x++) {
          const i = ((r * 16 + y) * 720 + c * 9 + x) * 4;
          const colour = dots[i] << 16 | dots[i + 1] << 8 | dots[i + 2];
          if (g[y] & (0x80 >> x)) on ??= colour; else off ??= colour;
          ok = colour === ((g[y] & (0x80 >> x)) ? on : off);
        }
      }
      if (!ok || (on !== null && on === off)) wrong++;
    }
  }
  return wrong;
}

const server = await serve(root);
const browser = await launchOrFail(path.join(work, "profile"));

try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  const text = () => page.evaluate(() => window.zelview.text());
  const shows = (s) => until(async () => (await text()).includes(s));
  check(await shows("ZELINFO.ZEL"), "the lister never came up");

  const files = fs.readdirSync(pack).map((name) => path.join(pack, name));
  await (await page.$("#pick")).uploadFile(...files);
  check(await shows("МОРЕ.ZEL"), "the 866 pack's names are not listed");
  check(await shows("ПРОЧТИ.ZEL"), "the 866 pack's names are not all listed");
  const picture = async () => {
    const [t, dots] = await page.evaluate(() => [window.zelview.text(), [...window.zelview.pixels()]]);
    return wrongCells(t, dots);
  };
  let wrong = await picture();
  check(wrong === 0, `${wrong} cells of the lister are not the 866 font's glyphs`);

  // The bar down to МОРЕ.ZEL and into it.
  const rows = (await text()).split("\n");
  const at = rows.findIndex((l) => l.includes("МОРЕ.ZEL"));
  const bar = rows.findIndex((l) => l.includes("ZELINFO.ZEL"));
  for (let i = bar; i < at; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  check(await shows("Утром море было тихим и серым."), "the 866 file's text is not shown");
  check(await shows("F1-помощь"), "the 866 pack's status row is not shown");
  wrong = await picture();
  check(wrong === 0, `${wrong} cells of the viewer are not the 866 font's glyphs`);
  check(errors.length === 0, `the page reported errors: ${errors.join("; ")}`);
} catch (e) {
  check(false, `the test stopped: ${e.message}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}

finish("web code page test");
