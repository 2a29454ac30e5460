#!/usr/bin/env python3
"""tools/asyncify_check.py on small modules in wasm-dis's text: what it must refuse."""
import os
import subprocess
import sys
import tempfile

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "asyncify_check.py")
SOURCE = "EM_ASYNC_JS(void, WebWait, (double ms), { await 0; });\n"


def module(table, instrumented=("Main", "Loop", "Sleep")):
    def func(name, call):
        state = " (global.get $global$3)" if name in instrumented else ""
        return f" (func ${name} (param $0 i32)\n  (call ${call}){state}\n )\n"

    return ('(module\n (import "a" "b" (func $WebWait (param f64)))\n'
            " (global $global$3 (mut i32) (i32.const 0))\n"
            f" (elem (i32.const 1) {' '.join('$' + f for f in table)})\n"
            + func("Main", "Loop") + func("Loop", "Sleep") + func("Sleep", "WebWait")
            + func("Other", "Helper") + " (func $Helper (param $0 i32)\n )\n"
            " (func $asyncify_start_unwind (param $0 i32)\n"
            "  (global.set $global$3 (i32.const 1))\n )\n)\n")


CASES = [
    ("the entry and a function that never waits through pointers", module(["Main", "Other"]), None),
    ("a waiting function called through a pointer", module(["Main", "Loop"]), "Loop may wait and is called through a pointer"),
    ("a waiting function left unresumable", module(["Main"], ("Main", "Sleep")), "Loop may wait but Asyncify left it"),
    ("no wait at all", module(["Main"]).replace("$WebWait", "$Gone"), "calls none of the waits"),
]

failed = 0
with tempfile.TemporaryDirectory() as work:
    source = os.path.join(work, "web.cpp")
    with open(source, "w") as f:
        f.write(SOURCE)
    for what, text, refusal in CASES:
        wat = os.path.join(work, "module.wat")
        with open(wat, "w") as f:
            f.write(text)
        run = subprocess.run([sys.executable, TOOL, "wasm-dis", wat, "Main", source],
                             capture_output=True, text=True)
        ok = run.returncode == 0 if refusal is None else (run.returncode != 0 and refusal in run.stderr)
        if not ok:
            failed += 1
            print(f"FAIL: {what}: status {run.returncode}, {run.stderr.strip()!r}")
print(f"asyncify check test: {len(CASES) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
