#!/usr/bin/env python3
"""Checks the page's module for waits Asyncify cannot return from, then strips its names.

    asyncify_check.py WASM_DIS MODULE.wasm ENTRY SOURCE...

The page is linked with Asyncify told to ignore calls through function pointers: only
the functions that reach a wait by direct calls are made resumable, a third of what
they would be otherwise. That holds only while no function that may wait is called
through a pointer. This reads the module (linked with its function names, through
Binaryen's WASM_DIS), finds every function that reaches a wait (an EM_ASYNC_JS import
of the SOURCEs) by direct calls, and fails, naming them, if

- one of them has its address taken (is in the module's table) and is not ENTRY, the
  run's entry, which RunProgram calls through the run's jump point (a call through
  JavaScript, which Asyncify resumes like any other import), or
- one of them was left as it was (it reads no Asyncify state).

Then it removes the module's name section, which only this check needs. A module that
fails is removed, with its script, so that the next build does not take it for done.
"""
import os
import re
import subprocess
import sys


def fail(lines):
    print("asyncify_check: " + "\n  ".join(lines), file=sys.stderr)
    sys.exit(1)


def readable(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


def analyse(text, waits, entry):
    """The reasons the module text fails, or an empty list."""
    name = r"\$([^\s()]+)"
    imports = set(re.findall(r'^ \(import "[^"]*" "[^"]*" \(func ' + name, text, re.M))
    heads = list(re.finditer(r"^ \(func " + name, text, re.M))
    calls, bodies = {}, {}
    for i, head in enumerate(heads):
        end = heads[i + 1].start() if i + 1 < len(heads) else len(text)
        body = text[head.start():end]
        bodies[head.group(1)] = body
        calls[head.group(1)] = set(re.findall(r"\(call " + name, body))
    table = set()
    for elem in re.findall(r"^ \(elem .*$", text, re.M):
        table.update(re.findall(name, elem))
    # Asyncify keeps its state in a global its unwinding sets first.
    state = re.search(r"\(func \$asyncify_start_unwind .*?\(global\.set \$(\S+)", text, re.S)
    if not state:
        return ["the module has no Asyncify"]
    # The jump points of setjmp are calls through JavaScript that Asyncify resumes.
    reach = {f for f in imports if f in waits or f.startswith("invoke_")}
    if not reach & waits:
        return ["the module calls none of the waits " + ", ".join(sorted(waits))]
    grown = True
    while grown:
        grown = False
        for f, callees in calls.items():
            if f not in reach and callees & reach:
                reach.add(f)
                grown = True
    problems = []
    for f in sorted(reach & table):
        if readable(f).split("(")[0] != entry:
            problems.append(readable(f) + " may wait and is called through a pointer: "
                            "Asyncify, told to ignore such calls, could not resume it")
    read_state = "global.get $" + state.group(1)
    for f in sorted(reach & set(bodies)):
        if read_state not in bodies[f]:
            problems.append(readable(f) + " may wait but Asyncify left it as it was")
    return problems


def strip_names(path):
    """Drops the custom section "name" of the module at path."""
    data = open(path, "rb").read()

    def leb(at):
        value = shift = 0
        while True:
            byte = data[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value, at

    out, at = bytearray(data[:8]), 8
    while at < len(data):
        start = at
        kind = data[at]
        size, body = leb(at + 1)
        end = body + size
        if kind == 0:
            length, at_name = leb(body)
            if data[at_name:at_name + length] == b"name":
                at = end
                continue
        out += data[start:end]
        at = end
    open(path, "wb").write(out)


def main():
    dis, module, entry, *sources = sys.argv[1:]
    waits = set()
    for source in sources:
        waits.update(re.findall(r"EM_ASYNC_JS\(\s*\w+\s*,\s*(\w+)", open(source).read()))
    if module.endswith(".wat"):
        text = open(module).read()
    else:
        text = subprocess.run([dis, module], capture_output=True, text=True,
                              check=True).stdout
    problems = analyse(text, waits, entry)
    if problems:
        # The linked page goes, so that the next build links it again and checks it again
        # instead of taking it for up to date.
        if module.endswith(".wasm"):
            for made in (module, module[:-len(".wasm")] + ".js"):
                if os.path.exists(made):
                    os.remove(made)
        fail([module + ":"] + problems)
    if module.endswith(".wasm"):
        strip_names(module)


if __name__ == "__main__":
    main()
