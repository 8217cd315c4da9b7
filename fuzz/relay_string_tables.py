#!/usr/bin/env python3
"""Re-lays the string table of game-data corpus files written in the older layout.

The older writer's "STRG" table named each text itself; the current writer (tools/gamedata)
names each record, {u32 byte length, bytes, 0}, by its length word, 4 bytes before the text.
A file in the older layout stops at the loader's first check of the table, so its replay never
reaches the reader it was written for. This moves each table entry back onto its record's length
word and leaves every other byte as it is, so each file still exercises what it was made for.
A file already in the current layout (or without a table that reads either way) is left alone,
so running it again changes nothing.

    fuzz/relay_string_tables.py fuzz/corpus/fuzz_game_data/*.win
"""
import struct
import sys


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0] if 0 <= at and at + 4 <= len(data) else None


def is_text(data, at, length):
    return length is not None and at + length < len(data) and data[at + length] == 0 and 0 not in data[at:at + length]


def relay(data):
    changed = False
    at = 8
    while at + 8 <= len(data):
        tag, size = bytes(data[at:at + 4]), u32(data, at + 4)
        if at + 8 + size > len(data):
            break
        if tag == b"STRG" and size >= 4:
            table = at + 8
            count = u32(data, table)
            if count and 4 + 4 * count <= size:
                entries = [u32(data, table + 4 + 4 * i) for i in range(count)]
                current = all(is_text(data, e + 4, u32(data, e)) for e in entries)
                older = all(e >= 4 and is_text(data, e, u32(data, e - 4)) for e in entries)
                if older and not current:
                    for i, e in enumerate(entries):
                        struct.pack_into("<I", data, table + 4 + 4 * i, e - 4)
                    changed = True
        at += 8 + size
    return changed


def main(paths):
    for path in paths:
        with open(path, "rb") as f:
            data = bytearray(f.read())
        if relay(data):
            with open(path, "wb") as f:
                f.write(data)
            print("re-laid", path)


if __name__ == "__main__":
    main(sys.argv[1:])
