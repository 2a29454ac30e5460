// The page's folder served from 127.0.0.1 only, and Debian's chromium started headless
// with a fresh profile and no network of its own: shared by the test and the benchmark.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

import puppeteer from "puppeteer-core";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// Serves the files under root and nothing else, and the files of extra (a path such as
// "/compile.html" to its HTML, or to a Buffer of bytes); resolves to the server, listening.
export async function serve(root, extra = {}) {
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname.replace(/^\/$/, "/index.html");
    if (Object.hasOwn(extra, name)) {
      const html = typeof extra[name] === "string";
      res.writeHead(200, { "content-type": html ? "text/html" : "application/octet-stream",
        "content-length": Buffer.byteLength(extra[name]) });
      res.end(extra[name]);
      return;
    }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
    res.end(fs.readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return server;
}

// Chromium as found on PATH (never a browser of the tool's own), its profile in profile.
export async function launch(profile) {
  const chromium = ["chromium", "chromium-browser"]
    .map((name) =>
      (process.env.PATH || "").split(":").map((dir) => path.join(dir, name)).find(fs.existsSync))
    .find(Boolean);
  if (!chromium) throw new Error("no chromium on PATH");
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-dev-shm-usage"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
}

// launch, or the test ends at once, saying why: there is nothing to test without it.
export async function launchOrFail(profile) {
  try {
    return await launch(profile);
  } catch (e) {
    console.log(`FAIL: ${e.message}`);
    process.exit(1);
  }
}

// The process ids of the browser's renderer processes (the pages' own).
export function renderers(browser) {
  const parent = (pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[1];
    } catch {
      return null;
    }
  };
  const all = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d));
  const tree = (pid) => all.filter((d) => parent(d) === String(pid)).flatMap((kid) => [kid, ...tree(kid)]);
  return tree(browser.process().pid).filter((pid) => {
    try {
      return fs.readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer");
    } catch {
      return false;
    }
  });
}

// The private memory of a process (resident or swapped), in bytes; 0 once it has ended.
export function privateMemory(pid) {
  try {
    const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    let bytes = 0;
    for (const m of rollup.matchAll(/^(Private_Clean|Private_Dirty|Swap):\s+(\d+) kB/gm)) {
      bytes += Number(m[2]) * 1024;
    }
    return bytes;
  } catch {
    return 0;
  }
}

// The private memory of the browser's renderer processes, in bytes.
export function rendererMemory(browser) {
  return renderers(browser).reduce((sum, pid) => sum + privateMemory(pid), 0);
}
