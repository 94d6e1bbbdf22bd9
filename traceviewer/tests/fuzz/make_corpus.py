#!/usr/bin/env python3
"""Writes the seed corpus of the older-level reader fuzz target into corpus/.

The first byte of each seed chooses the reader: 0 binary container, 1
container text form, 2 incoming messages of one connection (the served
trace producer has handle 1), 3 a reply's results under a 4096-byte cap.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def zstr(text: bytes) -> bytes:
    return struct.pack("<i", len(text) + 1) + text + b"\0"


def container(name: bytes, children) -> bytes:
    out = zstr(name) + struct.pack("<I", len(children))
    for code, body in children:
        out += struct.pack("<H", code) + body
    return out


def ulong(name: bytes, v: int):
    return 9, zstr(name) + struct.pack("<I", v)


def string(name: bytes, text: bytes):
    return 2, zstr(name) + zstr(text)


def uchar_array(name: bytes, data: bytes):
    return 13, zstr(name) + struct.pack("<I", len(data)) + data


def sub(name: bytes, children):
    return 1, container(name, children)


TRACE_REPLY = container(b"", [
    sub(b"0", [string(b"Text", b"job step 1"), string(b"CategoryDesc", b"State"),
               ulong(b"Clock", 50250)]),
    ulong(b"Clock", 50000),
])

PRODUCER = struct.pack("<I", (56 << 24) | (206 << 16) | (38 << 8) | 19)
CONNECT = b"\x01" + PRODUCER + struct.pack("<I", 0) + struct.pack("<I", 7)


def invoke(handle: int, method: int, cookie: int) -> bytes:
    return b"\x03" + struct.pack("<IHI", handle, method, cookie)


SEEDS = {
    "trace_reply": b"\x00" + TRACE_REPLY,
    "file_command": b"\x00" + container(b"", [
        sub(b"0", [string(b"File", b"FileWrite"), string(b"FileName", b"run%dt.log"),
                   uchar_array(b"Data", b"abc")])]),
    "text_example": b"\x01" + b"Container root [ 2 ] =\n    Container Item [ 1 ] =\n"
                    b"        String Name = a b\n    UnsignedLong Clock = 5\n",
    "text_arrays": b"\x01" + b"# comment\nContainer x [ 3 ] =\n    LongArray a [ 2 ] =\n"
                   b"        1\n        -2\n    Double d = 0.5\n    Widget w = 1\n",
    "messages_poll": b"\x02" + CONNECT + invoke(1, 2, 8) + invoke(1, 0, 9) + b"\x05",
    "messages_filter": b"\x02" + CONNECT + invoke(1, 1, 10) +
                       container(b"", [sub(b"CJob", [sub(b"1", [ulong(b"3", 0)])])]) + b"\x05",
    # A peer that begins a message and stops, as one dripping its bytes
    # looks once the wait has ended the connection.
    "messages_poll_then_half_a_call": b"\x02" + CONNECT + invoke(1, 2, 8) + invoke(1, 2, 9)[:6],
    "reply_within_cap": b"\x03" + TRACE_REPLY,
    # Whole, but its record's text takes the reply past the cap.
    "reply_over_cap": b"\x03" + container(b"", [
        sub(b"0", [string(b"Text", b"x" * 5000)]), ulong(b"Clock", 50000)]),
    # A record announcing 15 MiB of text and sending a few bytes of it.
    "reply_announcing_more_than_the_cap": b"\x03" + container(b"", [
        sub(b"0", [(2, zstr(b"Text") + struct.pack("<i", 15 << 20) + b"x" * 64)])]),
}


def main() -> None:
    out = os.path.join(HERE, "corpus")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
