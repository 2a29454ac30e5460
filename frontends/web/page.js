// The page around the program: it queues the keyboard's and the file drops' events for
// the program (frontends/web/web.cpp takes them one at a time), draws the dots it is
// given and scales them to the page. window.zelview is for the tests.
"use strict";
var Module = (function () {
  // Browsers run no WebAssembly from a page opened as a file (below). Served, the module
  // is fetched and compiled from the start, while the program's script is still being
  // read; its runtime instantiates it once it is ready.
  var local = location.protocol === "file:";
  var compiling = local ? null : WebAssembly.compileStreaming(fetch("zelview.wasm"))
    .catch(function () {
      // A server that does not say application/wasm: the bytes, compiled whole.
      return fetch("zelview.wasm").then(function (r) { return r.arrayBuffer(); })
        .then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  var W = 720, H = 400;
  var shown = document.getElementById("screen");
  var big = shown.getContext("2d", { alpha: false });
  // The dots themselves, one canvas pixel each; the shown canvas is an enlargement.
  var dots = document.createElement("canvas");
  dots.width = W;
  dots.height = H;
  var small = dots.getContext("2d", { alpha: false });
  // The canvas of dots is made ready for pictures (its first one costs the browser some
  // milliseconds) while the module is still on its way: black, as it starts.
  small.putImageData(small.createImageData(W, H), 0, 0);
  var kx = 1, ky = 1;
  var unicode = null, heap = null, cells = 0;
  var status = null;
  var audio = null;
  var drops = 0;
  var watcher = null;
  var out = document.getElementById("out");
  var again = document.getElementById("again");
  var below = document.getElementById("below");
  var keys = document.getElementById("keys");
  var note = document.getElementById("note");
  var typing = document.getElementById("typing");

  // The names the program takes for archives (platform/archive.cpp).
  var archiveName = /\.(zip|lzh|lha|rar|7z|tar|tgz|tar\.gz|tbz|tbz2|tar\.bz2|txz|tar\.xz)$/i;
  // The ZIP reader, loaded once, when the first archive comes, and its inflater only once
  // an archive holds compressed entries: the page's own pack is stored, so that reading
  // the inflater's script does not hold up the program's start.
  var zipLoading = null, inflaterLoading = null;
  function script(src) {
    return new Promise(function (ok, fail) {
      var s = document.createElement("script");
      s.src = src;
      s.onload = ok;
      s.onerror = function () { fail(new Error("the page's " + src + " could not be loaded")); };
      document.head.appendChild(s);
    });
  }
  function zipReader(bytes) {
    zipLoading = zipLoading || script("zipreader.js").then(function () {
      return (zel.zip = window.zelzip);
    });
    zipLoading.catch(function () { zipLoading = null; });
    if (!bytes) return zipLoading;
    return zipLoading.then(function (zip) {
      if (!zip.inflates(bytes)) return zip;
      inflaterLoading = inflaterLoading || script("fflate.js");
      inflaterLoading.catch(function () { inflaterLoading = null; });
      return inflaterLoading.then(function () { return zip; });
    });
  }
  // The pack the page opens: its own (PACK.ZIP beside it, which ./zel web makes), or the
  // one its address names (?pack=PACKS/LOWTIDE.ZIP), from the page's own site only. It is
  // fetched, and an archive's reader loaded, while the program is still being compiled.
  var fetched = [];
  var startPack = local ? Promise.resolve(null) : fetchPack();
  function fetchPack() {
    var asked = new URLSearchParams(location.search).get("pack");
    var path = asked ? asked : "PACK.ZIP", url = null;
    try {
      if (!/^[a-z][a-z0-9+.-]*:/i.test(path)) url = new URL(path, location.href);
    } catch (e) {
      url = null;
    }
    if (!url || url.origin !== location.origin) {
      note.textContent = "The pack " + path + " is not opened: this page opens packs of its " +
        "own site only, named by their path (?pack=PACKS/LOWTIDE.ZIP).";
      return Promise.resolve(null);
    }
    var name = url.pathname.split("/").pop();
    try {
      name = decodeURIComponent(name);
    } catch (e) {
      // The name as it stands.
    }
    if (!name) name = "PACK.ZIP";
    if (archiveName.test(name)) zipReader().catch(function () {});
    var bar = document.getElementById("fetching");
    var progress = bar.querySelector("progress"), told = bar.querySelector("span");
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(response.status + " " + response.statusText);
      var total = Number(response.headers.get("Content-Length")) || 0;
      if (!response.body) return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
      // A large pack shows how far it has come (without its size, only that it comes).
      var reader = response.body.getReader(), parts = [], got = 0, large = false;
      if (!total) progress.removeAttribute("value");
      return (function more() {
        return reader.read().then(function (step) {
          if (step.done) {
            var bytes = new Uint8Array(got), at = 0;
            parts.forEach(function (p) { bytes.set(p, at); at += p.length; });
            return bytes;
          }
          parts.push(step.value);
          got += step.value.length;
          if (!large && (total || got) > (1 << 20)) {
            large = true;
            bar.style.display = "block";
            told.textContent = "Fetching " + path + "\u2026";
            layout();
          }
          if (large && total) {
            progress.value = Math.min(1, got / total);
            fetched.push(progress.value);
          }
          return more();
        });
      })();
    }).then(function (bytes) {
      bar.style.display = "none";
      layout();
      // A pack with compressed entries has its inflater on the way before the program asks.
      if (archiveName.test(name)) zipReader(bytes).catch(function () {});
      return { name: name, bytes: bytes };
    }, function (e) {
      bar.style.display = "none";
      note.textContent = "The pack " + path + " could not be fetched: " + (e.message || e) + ".";
      layout();
      return null;
    });
  }

  var zel = {
    events: [],
    zipReader: zipReader,
    startPack: function () { return startPack; },
    wake: null,
    push: function (e) {
      zel.events.push(e);
      if (zel.wake) zel.wake();
    },
    setup: function (table, memory, at, fs) {
      unicode = Array.from(table);
      heap = memory;
      cells = at;
      zel.fs = fs;
    },
    show: function (memory, rgba, x, y, w, h) {
      var image = new ImageData(new Uint8ClampedArray(memory.buffer, rgba, W * H * 4), W, H);
      small.putImageData(image, 0, 0, x, y, w, h);
      big.imageSmoothingEnabled = false;
      big.drawImage(dots, x, y, w, h, x * kx, y * ky, w * kx, h * ky);
      if (watcher) watcher();
    },
    beep: function (ms) {
      try {
        audio = audio || new AudioContext();
        if (audio.state === "suspended") audio.resume();
        var tone = audio.createOscillator(), level = audio.createGain();
        tone.type = "square";
        tone.frequency.value = 880;
        level.gain.value = 0.05;
        tone.connect(level).connect(audio.destination);
        tone.start();
        tone.stop(audio.currentTime + ms / 1000);
      } catch (e) {
        // No sound on this page.
      }
    },
    text: function (s) {
      out.textContent += s;
      layout();
    },
    ended: function (code) {
      status = code;
      again.style.display = "inline-block";
      again.focus();
      layout();
    },
  };

  // The largest whole multiple of 720x540 (the 4:3 shape) that fits; else the largest
  // 4:3 size. The canvas behind it is the dots enlarged by whole multiples to at least
  // the shown size in device pixels, so the browser only smooths the last step.
  // The width is the page's own (clientWidth): innerWidth grows with whatever overflows,
  // the canvas included. On a short page (a phone held sideways) the picture keeps only
  // the on-screen keys beside it; the notes below are scrolled to.
  function layout() {
    var room = below.offsetHeight;
    if (window.innerHeight - room < 240) room = keys.offsetHeight;
    var aw = document.documentElement.clientWidth, ah = Math.max(1, window.innerHeight - room);
    var m = Math.floor(Math.min(aw / 720, ah / 540)), w, h;
    if (m >= 1) {
      w = 720 * m;
      h = 540 * m;
    } else if (aw * 540 <= ah * 720) {
      w = aw;
      h = Math.floor((aw * 540) / 720);
    } else {
      h = ah;
      w = Math.floor((ah * 720) / 540);
    }
    shown.style.width = w + "px";
    shown.style.height = h + "px";
    var dpr = window.devicePixelRatio || 1;
    var nx = Math.max(1, Math.ceil((w * dpr) / W)), ny = Math.max(1, Math.ceil((h * dpr) / H));
    if (nx !== kx || ny !== ky || shown.width !== W * nx) {
      kx = nx;
      ky = ny;
      shown.width = W * kx;
      shown.height = H * ky;
      big.imageSmoothingEnabled = false;
      big.drawImage(dots, 0, 0, shown.width, shown.height);
    }
  }
  window.addEventListener("resize", layout);
  layout();

  // The keys the program reads: the screens' keys, printable characters, and Ctrl-C or
  // Ctrl-Break. Every other key stays the browser's (zoom, find, reload, the address
  // bar, print, save, back, its tools), and so does Ctrl-C while text is selected on
  // the page, which copies it.
  var screenKeys = ["Escape", "Enter", "Tab", "Backspace", "Delete", "ArrowUp", "ArrowDown",
    "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown", "F1"];
  function takes(e) {
    if (e.metaKey) return false;
    var altGraph = e.getModifierState && e.getModifierState("AltGraph");
    if (e.ctrlKey && !e.altKey && !e.shiftKey) {
      if (e.key === "Cancel" || e.key === "Pause") return true;
      if (e.key === "c" || e.key === "C") {
        var selection = window.getSelection();
        return !selection || selection.isCollapsed;
      }
      return false;
    }
    if ((e.ctrlKey || e.altKey) && !altGraph) return false;
    if (screenKeys.indexOf(e.key) >= 0) return e.key !== "Tab" || !e.shiftKey;
    return Array.from(e.key).length === 1;
  }
  function mods(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }
  window.addEventListener("keydown", function (e) {
    if (e.isComposing || e.target === again || !takes(e)) return;
    e.preventDefault();
    zel.push({ kind: 1, text: e.key, code: e.code, mods: mods(e), repeat: e.repeat });
  });
  window.addEventListener("keyup", function (e) {
    zel.push({ kind: 2, text: e.key, code: e.code, mods: mods(e) });
  });
  window.addEventListener("blur", function () {
    zel.push({ kind: 3 });
    focusCue();
  });
  window.addEventListener("focus", focusCue);
  // Keys go to the page only while it has the focus: without it the picture says so.
  function focusCue() {
    document.body.classList.toggle("unfocused", !document.hasFocus());
  }
  focusCue();
  document.getElementById("screen-box").addEventListener("mousedown", function () {
    window.focus();
    if (document.activeElement && document.activeElement !== document.body) {
      document.activeElement.blur();
    }
  });
  again.addEventListener("click", function () {
    again.style.display = "none";
    out.textContent = "";
    note.textContent = "";
    status = null;
    layout();
    zel.push({ kind: 5 });
  });

  // Dropped or picked files go into a folder of their own in the program's file
  // system; the run starts again in it, or in the one folder dropped (a lone file the
  // lister would not show opens in the viewer). Files the browser refuses to read are
  // named below the picture; the rest are used.
  function place(found) {
    var files = found.filter(function (f) { return !f.refused; });
    var refused = found.filter(function (f) { return f.refused; });
    note.textContent = refused.length ? "The browser could not read " +
      refused.map(function (f) { return f.path; }).join(", ") + "." : "";
    if (!files.length || !zel.fs) return;
    var fs = zel.fs, dir = "/dropped/" + ++drops;
    var top = null;
    fs.mkdirTree(dir);
    files.forEach(function (f) {
      var parts = f.path.split("/").filter(function (p) { return p && p !== "." && p !== ".."; });
      if (!parts.length) return;
      // The folder all the files are in, if there is one.
      var first = parts.length > 1 ? parts[0] : "";
      top = top === null ? first : top === first ? top : "";
      fs.mkdirTree([dir].concat(parts.slice(0, -1)).join("/"));
      // The file system keeps the bytes read, not a copy of them.
      fs.writeFile(dir + "/" + parts.join("/"), f.bytes, { canOwn: true });
    });
    var text = top ? dir + "/" + top : dir;
    var alone = files.filter(function (f) { return f.path.indexOf("/") < 0; });
    var archives = alone.filter(function (f) { return archiveName.test(f.path); });
    if (files.length === 1 && alone.length === 1 && !/\.zel$/i.test(alone[0].path)) {
      text += "\n" + alone[0].path;
    } else if (archives.length === 1) {
      // An archive dropped among other files is entered at once; ".." shows the rest.
      text += "\n" + archives[0].path;
    }
    again.style.display = "none";
    out.textContent = "";
    status = null;
    layout();
    zel.push({ kind: 4, text: text });
  }
  function read(file, path) {
    return file.arrayBuffer().then(function (b) {
      return { path: path, bytes: new Uint8Array(b) };
    }, function () {
      return { path: path, refused: true };
    });
  }
  function fromList(list) {
    return Promise.all(Array.from(list).map(function (f) {
      return read(f, f.webkitRelativePath || f.name);
    }));
  }
  // A dropped folder is walked through its entries.
  function walk(entry, path, found) {
    if (entry.isFile) {
      return new Promise(function (ok) { entry.file(ok, function () { ok(null); }); })
        .then(function (f) {
          found.push(f ? read(f, path + entry.name) : { path: path + entry.name, refused: true });
        });
    }
    var reader = entry.createReader();
    return new Promise(function (ok) {
      var all = [];
      (function more() {
        reader.readEntries(function (batch) {
          if (!batch.length) return ok(all);
          all = all.concat(batch);
          more();
        }, function () { ok(all); });
      })();
    }).then(function (children) {
      return Promise.all(children.map(function (c) {
        return walk(c, path + entry.name + "/", found);
      }));
    });
  }
  function dropped(transfer) {
    var entries = Array.from(transfer.items || [])
      .map(function (i) { return i.webkitGetAsEntry && i.webkitGetAsEntry(); })
      .filter(Boolean);
    if (!entries.length) return fromList(transfer.files || []);
    var found = [];
    return Promise.all(entries.map(function (e) { return walk(e, "", found); }))
      .then(function () { return Promise.all(found); });
  }
  window.addEventListener("dragover", function (e) {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  window.addEventListener("dragleave", function () {
    document.body.classList.remove("dragging");
  });
  window.addEventListener("drop", function (e) {
    e.preventDefault();
    document.body.classList.remove("dragging");
    dropped(e.dataTransfer).then(place);
  });
  ["pick", "pickdir"].forEach(function (id) {
    var input = document.getElementById(id);
    input.addEventListener("change", function () {
      fromList(input.files).then(place);
      input.value = "";
    });
  });

  // Touch: a row of on-screen keys under the picture (held, they repeat as keys do),
  // the device's own keyboard for the prompts, and a swipe on the picture moving as Up
  // and Down do, a row of the picture a step.
  function press(key) {
    zel.push({ kind: 1, text: key, code: "Touch" + key, mods: 0, repeat: false });
  }
  function release(key) {
    zel.push({ kind: 2, text: key, code: "Touch" + key, mods: 0 });
  }
  function tap(key) {
    press(key);
    release(key);
  }
  if (navigator.maxTouchPoints > 0 || "ontouchstart" in window) document.body.classList.add("touch");
  Array.from(keys.querySelectorAll("button[data-key]")).forEach(function (button) {
    var key = button.getAttribute("data-key"), down = false;
    button.addEventListener("pointerdown", function (e) {
      e.preventDefault();
      down = true;
      press(key);
    });
    ["pointerup", "pointercancel", "pointerleave"].forEach(function (name) {
      button.addEventListener(name, function () {
        if (down) release(key);
        down = false;
      });
    });
  });
  document.getElementById("keyboard").addEventListener("click", function () {
    typing.focus();
  });
  // What the device's keyboard types arrives as input (its key events often name no key).
  typing.addEventListener("beforeinput", function (e) {
    if (e.inputType === "deleteContentBackward") {
      e.preventDefault();
      tap("Backspace");
    } else if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") {
      e.preventDefault();
      tap("Enter");
    }
  });
  typing.addEventListener("input", function () {
    Array.from(typing.value).forEach(tap);
    typing.value = "";
  });
  var swipeY = null;
  shown.addEventListener("touchstart", function (e) {
    swipeY = e.touches.length === 1 ? e.touches[0].clientY : null;
  }, { passive: true });
  shown.addEventListener("touchmove", function (e) {
    if (swipeY === null) return;
    e.preventDefault();
    var step = Math.max(8, shown.offsetHeight / 25), y = e.touches[0].clientY;
    for (; y - swipeY >= step; swipeY += step) tap("ArrowUp");
    for (; swipeY - y >= step; swipeY -= step) tap("ArrowDown");
  }, { passive: false });
  shown.addEventListener("touchend", function () {
    swipeY = null;
  });

  // Opened as a file, the page says how to serve it instead, and the program is not
  // started.
  if (local) {
    document.body.classList.add("local");
    var how = document.createElement("code");
    how.textContent = "python3 -m http.server -b 127.0.0.1 8000";
    note.textContent = "This page must be served, not opened as a file: browsers do not " +
      "run its WebAssembly from file:// pages. In the folder that holds it, run ";
    note.appendChild(how);
    note.appendChild(document.createTextNode(" and open http://127.0.0.1:8000/ instead."));
  }

  window.zelview = {
    // The picture now shown, as a PNG data URL of its 720x400 dots.
    picture: function () {
      return dots.toDataURL("image/png");
    },
    // The exit status once a run has ended, else null.
    exited: function () {
      return status;
    },
    // The dots now shown, red, green, blue and alpha a dot, row by row.
    pixels: function () {
      return small.getImageData(0, 0, W, H).data;
    },
    // Calls back after every picture drawn (null to stop).
    watch: function (callback) {
      watcher = callback;
    },
    // The fractions of a large pack's fetch that its progress bar has shown.
    fetched: function () {
      return fetched.slice();
    },
    // The characters of the screen last shown, 25 lines of 80.
    text: function () {
      if (!heap) return "";
      var m = heap(), lines = [];
      for (var r = 0; r < 25; r++) {
        var line = "";
        for (var c = 0; c < 80; c++) line += String.fromCodePoint(unicode[m[cells + (r * 80 + c) * 2]]);
        lines.push(line);
      }
      return lines.join("\n");
    },
  };

  var module = {
    zel: zel,
    print: function (s) { console.log(s); },
    printErr: function (s) { console.warn(s); },
  };
  module.instantiateWasm = function (imports, receive) {
    // As a file, the program waits for a module that never comes.
    if (compiling) {
      compiling.then(function (compiled) {
        return WebAssembly.instantiate(compiled, imports).then(function (instance) {
          receive(instance, compiled);
        });
      }).catch(function (e) {
        note.textContent = "The program could not be loaded: " + e;
      });
    }
    return {};
  };
  return module;
})();
