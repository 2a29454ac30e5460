#!/usr/bin/env python3
"""Packs a pack folder into the one ZIP archive the web page fetches (./zel web PACK).

    packzip.py PACK OUT.ZIP

Every name the terminal's lister lists goes in as it is (accents, a newline, any byte:
a name that is no UTF-8 has its stray bytes as U+FFFD, which the lister shows as "?"),
with the UTF-8 flag where it is not plain ASCII. Links are followed; a link to nothing,
and what is no file or folder (a FIFO, a device), are left out and named on stderr.
PACK may also be a ZIP archive, which is copied as it is.

The entries are stored, not compressed: the page then needs no inflater at its start
(it loads one only for an archive with compressed entries), and a server that
compresses what it sends makes up the bytes.
"""
import os
import shutil
import stat
import sys
import zipfile


def name_of(raw):
    return raw.decode("utf-8", "replace")


def pack_folder(top, out):
    left_out = []
    seen = set()

    def add(archive, folder, prefix):
        # A link back up the tree would never end.
        here = os.stat(folder)
        if (here.st_dev, here.st_ino) in seen:
            return
        seen.add((here.st_dev, here.st_ino))
        # In the folder's own order, which the terminal's lister shows.
        with os.scandir(folder) as entries:
            for entry in list(entries):
                raw = prefix + entry.name
                try:
                    st = os.stat(entry.path)
                except FileNotFoundError:
                    left_out.append((raw, "a link to nothing"))
                    continue
                if stat.S_ISDIR(st.st_mode):
                    archive.writestr(zipfile.ZipInfo(name_of(raw) + "/"), b"")
                    add(archive, entry.path, raw + b"/")
                elif stat.S_ISREG(st.st_mode):
                    info = zipfile.ZipInfo.from_file(entry.path, name_of(raw), strict_timestamps=False)
                    info.compress_type = zipfile.ZIP_STORED
                    with open(entry.path, "rb") as source, archive.open(info, "w") as target:
                        shutil.copyfileobj(source, target, 1 << 20)
                else:
                    left_out.append((raw, "neither a file nor a folder"))

    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED, strict_timestamps=False) as archive:
        add(archive, top, b"")
    for raw, why in left_out:
        print("packzip: left out of the page's pack: %r (%s)" % (name_of(raw), why), file=sys.stderr)


def main():
    if len(sys.argv) != 3:
        print("usage: packzip.py PACK OUT.ZIP", file=sys.stderr)
        return 2
    pack, out = os.fsencode(sys.argv[1]), sys.argv[2]
    if os.path.isdir(pack):
        pack_folder(pack, out)
    elif os.path.isfile(pack) and zipfile.is_zipfile(pack):
        shutil.copyfile(pack, out)
    else:
        print("packzip: %s is neither a folder nor a ZIP archive (the page reads ZIP archives only)"
              % sys.argv[1], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
