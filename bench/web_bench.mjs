// The page's start, size, glide and idle cost, beside the terminal front end's start on
// the same pack. Run by bench/web.sh, never as a test.
//
//   node web_bench.mjs BUILD_WEB ZELVIEW PACKDIR [REPS]
//
// - start: from navigation to the first picture that shows the lister (the page's own
//   clock, performance.now(), which starts at navigation), with the browser's cache off,
//   in a fresh page each time; beside it the same page with the program's script left
//   out, which only fetches zelview.js and fetches and compiles zelview.wasm (the
//   browser's share of the start), each run next to the other; and zelview in an 80x25
//   pseudo-terminal, from the fork to the last byte of its first screen (python3's pty;
//   the 300 ms of quiet that tells the screen is complete are not counted). Medians of
//   REPS (5). The page's time is taken where the picture is drawn (its watch hook, set
//   before the page's scripts run), as the compile-only page takes its own where the
//   module is compiled; beside it the time the browser has the picture on the screen
//   (its next frame drawn), and when a poll from here first saw it, as this was
//   measured before (the poll also waits for the page's load event and a round trip).
// - memory at rest: the private memory of the browser's renderer processes with the
//   page alone open on the lister for 2 s (after a garbage collection), against the
//   compile-only page alone; the difference is what running the program costs the
//   page, beside zelview's own private memory on the same lister in the terminal.
// - bytes: every response's encoded length as the DevTools protocol reports it.
// - glide: ten Downs at once on the information page, 160 frames, against the 70 the
//   adapter shows; the time of each picture drawn comes from the page's watch hook.
// - idle: processor ticks (utime + stime) of the browser's renderer processes over 10 s
//   on the lister, waiting for a key.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { launch, rendererMemory, renderers, serve } from
  "../tests/frontends/web/browser.mjs";

const [root, zelview, pack] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const reps = Number(process.argv[5] || 5);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "zelwebbench-"));
// The page as it is, with the program's script in place of which the module is only
// fetched and compiled.
const compileOnly = fs.readFileSync(path.join(root, "index.html"), "utf8").replace(
  '<script src="zelview.js"></script>',
  `<script>
Promise.all([fetch("zelview.js").then((r) => r.text()),
  WebAssembly.compileStreaming(fetch("zelview.wasm"))])
  .then(() => { window.compiledAt = performance.now(); });
</script>`);
if (!compileOnly.includes("compiledAt")) throw new Error("index.html loads no zelview.js");
const server = await serve(root, { "/compile.html": compileOnly });
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launch(path.join(work, "profile"));
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// The first picture that shows the lister, and the frame after it, noted by the page.
const noteListed = () => {
  let shown = null;
  Object.defineProperty(window, "zelview", {
    configurable: true,
    get: () => shown,
    set: (hooks) => {
      shown = hooks;
      hooks.watch(() => {
        if (window.listedAt || !hooks.text().includes("ZELINFO.ZEL")) return;
        window.listedAt = performance.now();
        requestAnimationFrame(() => setTimeout(() => { window.paintedAt = performance.now(); }));
      });
    },
  });
};
const listed = () => window.zelview && window.zelview.text().includes("ZELINFO.ZEL") &&
  performance.now();
const compiled = () => window.compiledAt;

async function openPage(at = "", ready = listed) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1500, height: 1200 });
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  const bytes = { total: 0, files: {} };
  const names = {};
  cdp.on("Network.responseReceived", (e) => { names[e.requestId] = e.response.url; });
  cdp.on("Network.loadingFinished", (e) => {
    bytes.total += e.encodedDataLength;
    bytes.files[path.basename(new URL(names[e.requestId] || url).pathname) || "index.html"] =
      e.encodedDataLength;
  });
  if (ready === listed) await page.evaluateOnNewDocument(noteListed);
  await page.goto(url + at);
  const seen = await (await page.waitForFunction(ready, { polling: 2 })).jsonValue();
  if (ready !== listed) return { page, ms: seen, bytes };
  const times = await page.waitForFunction(() => window.paintedAt &&
    { ms: window.listedAt, painted: window.paintedAt });
  return { page, ...(await times.jsonValue()), seen, bytes };
}

const starts = [], painted = [], seen = [], compiles = [];
let bytes = null;
for (let i = 0; i < reps; i++) {
  const { page, ms, bytes: b, ...also } = await openPage();
  starts.push(ms);
  painted.push(also.painted);
  seen.push(also.seen);
  bytes = b;
  await page.close();
  const c = await openPage("compile.html", compiled);
  compiles.push(c.ms);
  await c.page.close();
}

// Each page alone in the browser, at rest.
async function resting(at, ready) {
  const { page } = await openPage(at, ready);
  await sleep(2000);
  const cdp = await page.createCDPSession();
  await cdp.send("HeapProfiler.collectGarbage");
  await sleep(500);
  const bytes = rendererMemory(browser);
  const wasm = await page.evaluate(() => (typeof HEAPU8 === "object" ? HEAPU8.length : 0));
  await page.close();
  return { bytes, wasm };
}
const restCompiled = await resting("compile.html", compiled);
const restPage = await resting("", listed);

// The terminal's start, the same pack.
const term = JSON.parse(execFileSync("python3", ["-c", `
import json, os, pty, select, sys, time
out = []
for _ in range(${reps}):
    t0 = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(${JSON.stringify(pack)})
        os.environ["TERM"] = "xterm-256color"
        os.environ.pop("COLORTERM", None)
        os.execv(${JSON.stringify(zelview)}, ["zelview"])
    import fcntl, struct, termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen, last = b"", t0
    while True:
        r, _, _ = select.select([fd], [], [], 0.3)
        if not r:
            if b"ZELINFO" in seen: break
            continue
        data = os.read(fd, 65536)
        seen += data
        last = time.monotonic()
    out.append((last - t0) * 1000)
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        memory = sum(int(l.split()[1]) * 1024 for l in rollup
                     if l.split()[0] in ("Private_Clean:", "Private_Dirty:", "Swap:"))
    os.write(fd, b"\\x1b")
    time.sleep(0.2)
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    os.close(fd)
print(json.dumps({"starts": out, "memory": memory}))
`]).toString());

// The glide and the idle renderer, in one more page.
const { page } = await openPage();
await page.keyboard.press("Enter");
await sleep(1000);
await page.evaluate(() => {
  window.times = [];
  window.zelview.watch(() => window.times.push(performance.now()));
});
for (let i = 0; i < 10; i++) await page.keyboard.press("ArrowDown");
await sleep(4000);
const times = await page.evaluate(() => window.times);
const gaps = times.slice(1).map((t, i) => t - times[i]);
const fps = (times.length - 1) / ((times[times.length - 1] - times[0]) / 1000);

await page.keyboard.press("Escape");
await sleep(1000);
const ticks = (pids) => pids.reduce((sum, pid) => {
  try {
    const f = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
    return sum + Number(f[11]) + Number(f[12]);
  } catch {
    return sum;
  }
}, 0);
const pids = renderers(browser);
const before = ticks(pids);
await sleep(10000);
const idle = ticks(pids) - before;

await browser.close();
server.close();
fs.rmSync(work, { recursive: true, force: true });

const web = median(starts), compile = median(compiles), termStart = median(term.starts);
const mib = (b) => (b / 2 ** 20).toFixed(1);
const running = restPage.bytes - restCompiled.bytes;
console.log(`| Measure | page | terminal | ratio |`);
console.log(`|---|---|---|---|`);
console.log(`| navigation to the lister's first picture (median of ${reps}) | ${web.toFixed(1)} ms | ${termStart.toFixed(1)} ms | ${(web / termStart).toFixed(2)} |`);
console.log(`| the same page fetching and compiling the module, not running it (median of ${reps}) | ${compile.toFixed(1)} ms | - | start ${(web / compile).toFixed(2)}x this (goal 1.3) |`);
console.log(`| the lister's first picture on the screen (the browser's next frame drawn); seen by a poll from the benchmark (median of ${reps}) | ${median(painted).toFixed(1)} ms; ${median(seen).toFixed(1)} ms | - | ${(median(painted) / compile).toFixed(2)}x; ${(median(seen) / compile).toFixed(2)}x the compile-only page |`);
console.log(`| memory at rest on the lister: renderers' private memory | ${mib(restPage.bytes)} MiB (compile-only page ${mib(restCompiled.bytes)} MiB: running adds ${mib(running)} MiB; WebAssembly memory ${mib(restPage.wasm)} MiB reserved) | ${mib(term.memory)} MiB | adds ${mib(running - term.memory)} MiB over zelview's own (goal 16) |`);
console.log(`| bytes transferred | ${bytes.total} (${Object.entries(bytes.files).map(([n, b]) => `${n} ${b}`).join(", ")}) | - | - |`);
console.log(`| glide, ten Downs | ${fps.toFixed(1)} frames/s over ${times.length - 1} frames, median gap ${median(gaps).toFixed(2)} ms, longest ${Math.max(...gaps).toFixed(2)} ms | - | 70 expected |`);
console.log(`| renderer idle on the lister, 10 s | ${idle} ticks of ${execFileSync("getconf", ["CLK_TCK"]).toString().trim()}/s in ${pids.length} renderer process(es) | - | - |`);
