// The page around the program: it queues the keyboard's and the file drops' events for
// the program (frontends/web/web.cpp takes them one at a time), draws the dots it is
// given and scales them to the page. window.zelview is for the tests.
"use strict";
var Module = (function () {
  var W = 720, H = 400;
  var shown = document.getElementById("screen");
  var big = shown.getContext("2d", { alpha: false });
  // The dots themselves, one canvas pixel each; the shown canvas is an enlargement.
  var dots = document.createElement("canvas");
  dots.width = W;
  dots.height = H;
  var small = dots.getContext("2d", { alpha: false });
  var kx = 1, ky = 1;
  var unicode = null, heap = null, cells = 0;
  var status = null;
  var audio = null;
  var drops = 0;
  var watcher = null;
  var out = document.getElementById("out");
  var again = document.getElementById("again");

  var zel = {
    events: [],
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
  function layout() {
    var room = document.getElementById("below").offsetHeight;
    var aw = window.innerWidth, ah = Math.max(1, window.innerHeight - room);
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

  // Keys the browser keeps for itself: reload, full screen, its tools.
  function browsers(e) {
    return e.metaKey || e.key === "F5" || e.key === "F11" || e.key === "F12" ||
      (e.ctrlKey && e.shiftKey);
  }
  function mods(e) {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  }
  window.addEventListener("keydown", function (e) {
    if (e.isComposing || browsers(e) || e.target === again) return;
    e.preventDefault();
    zel.push({ kind: 1, text: e.key, code: e.code, mods: mods(e), repeat: e.repeat });
  });
  window.addEventListener("keyup", function (e) {
    zel.push({ kind: 2, text: e.key, code: e.code, mods: mods(e) });
  });
  window.addEventListener("blur", function () {
    zel.push({ kind: 3 });
  });
  again.addEventListener("click", function () {
    again.style.display = "none";
    out.textContent = "";
    status = null;
    layout();
    zel.push({ kind: 5 });
  });

  // Dropped or picked files go into a folder of their own in the program's file
  // system; the run starts again in it (a lone file the lister would not show opens in
  // the viewer).
  function place(files) {
    if (!files.length || !zel.fs) return;
    var fs = zel.fs, dir = "/dropped/" + ++drops;
    fs.mkdirTree(dir);
    files.forEach(function (f) {
      var parts = f.path.split("/").filter(function (p) { return p && p !== "." && p !== ".."; });
      if (!parts.length) return;
      fs.mkdirTree([dir].concat(parts.slice(0, -1)).join("/"));
      fs.writeFile(dir + "/" + parts.join("/"), f.bytes);
    });
    var text = dir;
    if (files.length === 1 && files[0].path.indexOf("/") < 0 && !/\.zel$/i.test(files[0].path)) {
      text += "\n" + files[0].path;
    }
    again.style.display = "none";
    status = null;
    zel.push({ kind: 4, text: text });
  }
  function read(file, path) {
    return file.arrayBuffer().then(function (b) {
      return { path: path, bytes: new Uint8Array(b) };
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
        .then(function (f) { if (f) found.push(read(f, path + entry.name)); });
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

  return {
    zel: zel,
    print: function (s) { console.log(s); },
    printErr: function (s) { console.warn(s); },
  };
})();
