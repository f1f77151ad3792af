#!/usr/bin/env python3
"""Writes the deliberately odd seeds of the state fuzzer's corpus. The real states beside them
(saved-*, moved.vstpreset) were saved by the module itself."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent / "corpus"


def block(xml: bytes, length=None) -> bytes:
    size = len(xml) if length is None else length
    return b"VC2!" + struct.pack("<I", size & 0xFFFFFFFF) + xml + b"\0"


DECL = b'<?xml version="1.0" encoding="UTF-8"?> '
PARAMS = b"".join(b'<PARAM id="%s" value="%s"/>' % (k, v) for k, v in [
    (b"gain", b"-6.0"), (b"pan", b"20.0"), (b"width", b"150.0"), (b"invertL", b"0.0"), (b"invertR", b"1.0"),
    (b"swap", b"0.0"), (b"mono", b"0.0"), (b"bassMono", b"1.0"), (b"bassHz", b"90.0"), (b"dc", b"1.0")])

SEEDS = {
    "valid": block(DECL + b"<PARAMETERS>" + PARAMS + b"</PARAMETERS>"),
    "extra-elements": block(DECL + b'<PARAMETERS a="1"><NOTE x="y"/>' + PARAMS
                            + b'<PARAM id="zzz" value="3"/></PARAMETERS>'),
    "huge-length": block(DECL + b"<PARAMETERS>" + PARAMS + b"</PARAMETERS>", length=0x7FFFFFFF),
    "negative-length": block(DECL + b"<PARAMETERS/>", length=0xFFFFFFF0),
    "deep-nesting": block(DECL + b"<a>" * 300 + b'<PARAM id="gain" value="3"/>' + b"</a>" * 300),
    "invalid-utf8": block(DECL + b'<PARAMETERS><PARAM id="ga\xff\xfein" value="\xc3\x28"/>'
                          b'<PARAM id="pan" value="1\xe2\x82"/></PARAMETERS>'),
    "odd-values": block(DECL + b'<PARAMETERS><PARAM id="gain" value="nan"/><PARAM id="width" value="1e999"/>'
                        b'<PARAM id="bassHz" value="-inf"/><PARAM id="pan"/></PARAMETERS>'),
}

if __name__ == "__main__":
    HERE.mkdir(exist_ok=True)
    for name, data in SEEDS.items():
        (HERE / name).write_bytes(data)
