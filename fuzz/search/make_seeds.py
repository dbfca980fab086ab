#!/usr/bin/env python3
"""Writes the seed inputs of the file search's scan target (corpus/): closed
recordings of at least 2048 bytes written from the file layout (104-byte
header with the index offset in bytes 100-103, 40-byte frame headers,
12-byte index entries, all little-endian), one intact, one whose first
frame is audio and one whose last entry points past the frames. The outputs
are checked in; run this only to change them.
"""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent


def frame(payload, time, flags, seq):
    header = struct.pack("<IIBBBBI8s16s", payload, time, flags, 0x5E, 0, 0, seq, b"", b"SEED")
    return header + bytes((seq + i) & 0xFF for i in range(payload))


def recording(frames, channel):
    body = b""
    index = b""
    offset = 104
    for f in frames:
        index += struct.pack("<IIBBBB", offset, len(f), f[8], f[9], 0, 0)
        body += f
        offset += len(f)
    header = b"KVXR" + struct.pack("<HB", 1, channel) + b"\0" + b"SEED".ljust(16, b"\0")
    header = header.ljust(100, b"\0") + struct.pack("<I", offset)
    return bytearray(header + body + index)


def main():
    out = HERE / "corpus"
    out.mkdir(exist_ok=True)
    t = 1174557600  # 2007-03-22 10:00:00 UTC
    video = [frame(600, t, 0x00, 0), frame(600, t + 1, 0x01, 1), frame(600, t + 2, 0x01, 2)]
    (out / "intact.kvx").write_bytes(recording(video, 3))
    audio = [frame(600, t, 0x04, 0)] + video[1:]
    (out / "audio_first.kvx").write_bytes(recording(audio, 3))
    lying = recording(video, 16)
    index = struct.unpack_from("<I", lying, 100)[0]
    struct.pack_into("<I", lying, index + 24, index - 100)
    (out / "lying_last.kvx").write_bytes(lying)


if __name__ == "__main__":
    main()
