#!/usr/bin/env python3
"""Writes the seed inputs of three fuzz targets:

  livewnd_wnd/corpus  whole device frames as the pump hands them on: MPEG-4 key
                      and dependent frames from the stream fixture, a JPEG
                      frame, an audio frame, and a frame whose PES header
                      carries both time stamps
  audio/corpus        audio blocks and a talk packet, behind the channel byte
  db/corpus           stored LoginPW texts, plain and sealed

The frame layout (40-byte little-endian header, PES header, picture or talk
packet) is written here from the wire description, apart from the viewer's
code, so a misreading on one side cannot agree with itself. The outputs are
checked in; run this only to change them.
"""

import base64
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
FIXTURES = HERE.parent / "tests" / "fixtures" / "stream"

RESOLUTION_352X240 = 2
RATE_CODE = 25


def pes_stamp(prefix, stamp):
    """A 90 kHz stamp in the five-byte PES form with the given 4-bit prefix."""
    stamp &= (1 << 33) - 1
    return bytes([
        (prefix << 4) | ((stamp >> 29) & 0x0E) | 1,
        (stamp >> 22) & 0xFF,
        ((stamp >> 14) & 0xFE) | 1,
        (stamp >> 7) & 0xFF,
        ((stamp << 1) & 0xFE) | 1,
    ])


def frame_header(payload_length, flags, codec, sequence, name=b"SEED CH1"):
    return struct.pack("<IIBBBBI8s16s", payload_length, 1700000000, flags,
                       (RESOLUTION_352X240 << 5) | RATE_CODE, 0, codec, sequence,
                       bytes(8), name)


def video_pes(picture, pts, dts=None, header_data=5):
    """A video PES header in front of a picture; stuffing fills header_data."""
    stamps = pes_stamp(3, pts) + pes_stamp(1, dts) if dts is not None else pes_stamp(2, pts)
    header_data = max(header_data, len(stamps))
    following = min(3 + header_data + len(picture), 0xFFFF)
    flags = 0xC0 if dts is not None else 0x80
    pes = bytes([0, 0, 1, 0xE0]) + struct.pack(">H", following)
    pes += bytes([0x80, flags, header_data]) + stamps + b"\xff" * (header_data - len(stamps))
    return pes + picture


def frame(flags, codec, sequence, payload):
    return frame_header(len(payload), flags, codec, sequence) + payload


def adpcm_codes(count):
    """Code bytes that walk the step table up and down instead of silence."""
    return bytes(((i * 37) ^ (i >> 3)) & 0xFF for i in range(count))


def state_bytes(valprev, index):
    return struct.pack("<hBB", valprev, index, 0)


def talk_packet(pts):
    """The 2112-byte talk packet: PES header, both stamps, two coder states, codes."""
    rec = bytes([0x00, 0x00, 0x01, 0xC0, 0x08, 0x3A, 0x87, 0xC0, 0x17])
    rec += pes_stamp(3, pts) + pes_stamp(1, pts)
    rec += bytes([0x0F, 0x8B, 0x80, 0x18, 0x00, 0x80, 0x18, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF])
    rec += b"\xff" * 24
    rec += state_bytes(0, 0) + state_bytes(-1200, 30)
    rec += adpcm_codes(2048)
    assert len(rec) == 2112
    return rec


def mpeg4_frames(data):
    """The stream cut before each picture; the first keeps the headers before it."""
    starts = []
    at = data.find(b"\x00\x00\x01\xb6")
    while at >= 0:
        starts.append(at)
        at = data.find(b"\x00\x00\x01\xb6", at + 4)
    return [data[0:starts[1]], data[starts[1]:starts[2]]]


def first_jpeg(data):
    return data[:data.index(b"\xff\xd9") + 2]


def write(folder, name, data):
    path = HERE / folder / "corpus" / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)


def main():
    key, dependent = mpeg4_frames((FIXTURES / "testsrc-352x240.m4v").read_bytes())
    jpeg = first_jpeg((FIXTURES / "testsrc2-352x240.mjpeg").read_bytes())
    pts = 900000

    # JPEG pictures start at frame offset 72: 40 header bytes, then 32 of PES.
    write("livewnd_wnd", "mpeg4-key", frame(0x00, 0, 1, video_pes(key, pts)))
    write("livewnd_wnd", "mpeg4-dependent", frame(0x01, 0, 2, video_pes(dependent, pts + 3600)))
    write("livewnd_wnd", "mpeg4-pts-dts",
          frame(0x00, 0, 3, video_pes(key, pts + 7200, dts=pts + 3600)))
    write("livewnd_wnd", "jpeg-352x240", frame(0x00, 2, 4, video_pes(jpeg, pts, header_data=23)))
    write("livewnd_wnd", "audio", frame(0x04, 0, 4, talk_packet(pts)))

    # The audio target reads a channel byte (count modulo 4), then the block:
    # the talk packet from state A on, as the stream carries it.
    block = talk_packet(pts)[56:]
    write("audio", "mono-block", bytes([1]) + block)
    write("audio", "stereo-block", bytes([2]) + block)
    write("audio", "short-block", bytes([1]) + block[:8 + 8 + 5])
    write("audio", "talk-packet", bytes([1]) + talk_packet(pts))

    # The LoginPW target reads text as UTF-8 when the first byte is even, and
    # the rest behind the sealed-value prefix when it is odd. A sealed value
    # from another key opens nothing but passes the framing: nonce, text, tag.
    write("db", "plain", "pelto-57193846".encode())
    write("db", "plain-korean", "x비밀번호".encode())
    sealed = bytes(range(12)) + b"\x5a" * 8 + bytes(range(100, 116))
    write("db", "sealed", b"\x01" + base64.b64encode(sealed))
    write("db", "sealed-short", b"\x01" + base64.b64encode(bytes(20)))


if __name__ == "__main__":
    main()
