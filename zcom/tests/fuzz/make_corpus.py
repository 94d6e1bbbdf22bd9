#!/usr/bin/env python3
"""Writes the seed corpus of the Zcom reader fuzz target into corpus/.

The first byte of each seed chooses the reader: 0 container, 1 narrow
string, 2 wide string, 3 length-prefixed memory block.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def zstr(text: bytes) -> bytes:
    return struct.pack("<i", len(text) + 1) + text + b"\0"


def wstr(text: str) -> bytes:
    units = text.encode("utf-16-le") + b"\0\0"
    return struct.pack("<i", len(units) // 2) + units


def container(name: bytes, children) -> bytes:
    out = zstr(name) + struct.pack("<I", len(children))
    for code, body in children:
        out += struct.pack("<H", code) + body
    return out


def value(name: bytes, fmt: str, v) -> bytes:
    return zstr(name) + struct.pack("<" + fmt, v)


def array(name: bytes, fmt: str, values) -> bytes:
    return zstr(name) + struct.pack("<I", len(values)) + b"".join(struct.pack("<" + fmt, v) for v in values)


ALL_TYPES = [
    (1, container(b"inner", [(2, zstr(b"s") + zstr(b"text"))])),
    (2, zstr(b"string") + zstr(b"hello")),
    (3, value(b"char", "b", -5)),
    (4, value(b"uchar", "B", 200)),
    (5, value(b"schar", "b", -100)),
    (6, value(b"short", "h", -30000)),
    (7, value(b"ushort", "H", 60000)),
    (8, value(b"long", "i", -7)),
    (9, value(b"ulong", "I", 4000000000)),
    (10, value(b"float", "f", 1.5)),
    (11, value(b"double", "d", -2.25)),
    (12, array(b"chars", "b", [1, -2, 3])),
    (13, array(b"uchars", "B", [255, 0])),
    (14, array(b"schars", "b", [-128])),
    (15, array(b"shorts", "h", [-1, 2])),
    (16, array(b"ushorts", "H", [65535])),
    (17, array(b"longs", "i", [-3, 4])),
    (18, array(b"ulongs", "I", [1])),
    (19, array(b"floats", "f", [0.5, -0.5])),
    (20, array(b"doubles", "d", [1e300])),
    (21, zstr(b"wide") + wstr("caf\u00e9 \u20ac")),
    (22, value(b"longlong", "q", -(2**40))),
    (23, value(b"ulonglong", "Q", 2**63)),
    (24, array(b"longlongs", "q", [-1, 2**50])),
    (25, array(b"ulonglongs", "Q", [])),
]

SEEDS = {
    "container_clock": b"\0" + container(b"", [(9, value(b"Clock", "I", 5))]),
    "container_all_types": b"\0" + container(b"top", ALL_TYPES),
    "container_nested": b"\0" + container(b"", [(1, container(b"a", [(1, container(b"b", [(8, value(b"c", "i", 7))]))]))]),
    "container_order": b"\0" + container(b"", [(8, value(n, "i", i)) for i, n in enumerate([b"C", b"B", b"A"])]),
    "string_abc": b"\1" + zstr(b"abc"),
    "string_empty": b"\1" + zstr(b""),
    "wstring": b"\2" + wstr("a\u20ac"),
    "memory_block": b"\3" + struct.pack("<i", 3) + b"\7\x08\x09",
}

if __name__ == "__main__":
    out_dir = os.path.join(HERE, "corpus")
    os.makedirs(out_dir, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
