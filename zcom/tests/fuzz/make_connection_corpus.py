#!/usr/bin/env python3
"""Writes the seed corpus of the connection fuzz target: one message
sequence per file, built from the wire tables. The echo object answers
connect requests with handle 1 (the first handle of a fresh kernel)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "connection_corpus")
BANNER = b"Tarvik Component Object Model"
ECHO_INTERFACE = (10 << 24) | (20 << 16) | (30 << 8) | 40


def i32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def hello(hello_id=1):
    return b"\x06" + i32(hello_id) + i32(30) + i32(len(BANNER) + 1) + BANNER + b"\x00"


def connect(cookie=5):
    return b"\x01" + i32(ECHO_INTERFACE) + i32(0) + i32(cookie)


def add_args(a, b):
    return i32(a) + i32(b)


def framed(handle, method, cookie, args):
    body = i32(handle) + struct.pack("<H", method) + i32(cookie) + args
    return b"\x08" + i32(len(body)) + body


def raw(handle, method, cookie, args):
    return b"\x03" + i32(handle) + struct.pack("<H", method) + i32(cookie) + args


SEEDS = {
    "hello": hello(),
    "ask_hello_nop": b"\x0a\x0c",
    "connect_framed_add": hello() + connect() + framed(1, 0, 7, add_args(2, 3)),
    "connect_raw_add": connect() + raw(1, 0, 7, add_args(2, 3)),
    "framed_echo": hello() + connect() + framed(1, 3, 9, i32(4) + b"abcd"),
    "unknown_method": hello() + connect() + framed(1, 99, 9, b""),
    "release": connect() + b"\x0b" + i32(1),
    "publish_time": b"\x0d" + i32(8) + i32(6) + i32(42),
    "close": b"\x05",
    "framed_oversized": hello() + b"\x08" + i32(64 << 20) + b"\x00" * 64,
    "reply_oversized": b"\x09" + i32(1) + i32(64 << 20) + b"\x00" * 64,
    "framed_half": hello() + connect() + b"\x08" + i32(100000) + b"\x00" * 1000,
    "bad_code": b"\x0e",
    "framed_empty": hello() + connect() + b"\x08" + i32(0),
    "framed_short_head": hello() + connect() + b"\x08" + i32(6) + i32(1) + struct.pack("<H", 3),
    "publish_empty": b"\x0d" + i32(0),
    "raw_echo_over_frame": connect() + raw(1, 3, 7, i32(16 << 20)) + b"\x00" * 8,
    "raw_echo_half": connect() + raw(1, 3, 7, i32(100000)) + b"\x00" * 32,
    "first_message_half": b"\x08" + i32(100000) + b"\x00" * 32,
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)
