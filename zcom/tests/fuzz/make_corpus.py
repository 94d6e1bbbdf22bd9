#!/usr/bin/env python3
"""Writes the seed corpus of the Zcom reader fuzz target into corpus/.

The first byte of each seed chooses the reader: 0 container, 1 narrow
string, 2 wide string, 3 length-prefixed memory block, 4 container text
form, 5 standard-stream container text.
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

TEXT_EXAMPLE = (b"Container root [ 3 ] =\n  UnsignedShort Count = 1\n  Container Item [ 1 ] =\n"
                b"    String Name = a b\n  FloatArray Weights [ 2 ] =\n    0.500000\n    2.000000\n")

TEXT_ALL_TYPES = (b"Container top [ 22 ] =\n"
                  b"  Container inner [ 1 ] =\n    String s = text\n"
                  b"  String string = hello\n  Char char = -5\n  UnsignedChar uchar = 200\n"
                  b"  SignedChar schar = -100\n  Short short = -30000\n  UnsignedShort ushort = 60000\n"
                  b"  Long long = -7\n  UnsignedLong ulong = 4000000000\n  Float float = 1.500000\n"
                  b"  Double double = -2.250000\n  CharArray chars [ 3 ] =\n    1\n    -2\n    3\n"
                  b"  UnsignedCharArray uchars [ 2 ] =\n    255\n    0\n"
                  b"  SignedCharArray schars [ 1 ] =\n    -128\n"
                  b"  ShortArray shorts [ 2 ] =\n    -1\n    2\n"
                  b"  UnsignedShortArray ushorts [ 1 ] =\n    65535\n"
                  b"  LongArray longs [ 2 ] =\n    -3\n    4\n"
                  b"  UnsignedLongArray ulongs [ 1 ] =\n    1\n"
                  b"  FloatArray floats [ 2 ] =\n    0.500000\n    -0.500000\n"
                  b"  DoubleArray doubles [ 1 ] =\n    1.000000\n"
                  b"  WString wide = caf_\n  LongLong longlong = -1099511627776\n"
                  b"  UnsignedLongLong ulonglong = 9223372036854775808\n")

SEEDS = {
    "container_clock": b"\0" + container(b"", [(9, value(b"Clock", "I", 5))]),
    "container_all_types": b"\0" + container(b"top", ALL_TYPES),
    "container_nested": b"\0" + container(b"", [(1, container(b"a", [(1, container(b"b", [(8, value(b"c", "i", 7))]))]))]),
    "container_order": b"\0" + container(b"", [(8, value(n, "i", i)) for i, n in enumerate([b"C", b"B", b"A"])]),
    "string_abc": b"\1" + zstr(b"abc"),
    "string_empty": b"\1" + zstr(b""),
    "wstring": b"\2" + wstr("a\u20ac"),
    "memory_block": b"\3" + struct.pack("<i", 3) + b"\7\x08\x09",
    "text_example": b"\4" + TEXT_EXAMPLE,
    "text_all_types": b"\4" + TEXT_ALL_TYPES,
    "text_comments_hex": b"\4# job file\nContainer jobs [ 2 ] =\n# first\n  UnsignedLong n = 0x1F\n"
    b"  Container a#035b#032c [ 1 ] =\n    Double d = -1.5e-3\n",
    "scan_example": b"\5root [ 3 ] =\n  UnsignedShort Count = 1\n  Container Item [ 1 ] =\n"
    b"      String Name = a b\n  FloatArray Weights [ 2 ] =\n      0.5\n      2\n",
}

if __name__ == "__main__":
    out_dir = os.path.join(HERE, "corpus")
    os.makedirs(out_dir, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
