#!/usr/bin/env python3
"""Independent check of .kvx recording files, written from the byte layout.

Usage: kvx_check.py FILE...   Prints one JSON line per file; exit status 1
when any file breaks the layout.

Header (104 bytes, little-endian): "KVXR", u16 server index, u8 channel,
u8 0, 16-byte name, 75-byte second map (second s = bit 7 - s%8 of byte s//8),
u8 0, u32 index offset. Frames from 104: 40-byte header (u32 payload length,
u32 time, u8 flags, u8 format, ...) and payload. Index from the offset to the
end: 12-byte entries u32 offset, u32 length, u8 flags, u8 format,
u8 frames since key, u8 0.

JPEG video frames (codec nibble 2 and up, byte 11) hold their picture from
frame offset 72, payload length minus 72 bytes. "jpeg_cut_by_layout" counts
the frames whose picture goes on past that cut (its end-of-image marker
lies behind it), as a device that lets the picture run to the frame's end
sends them; the file is no less sound for it, so it is reported, not an
error. "video_pts_steps" lists the steps, in 90 kHz ticks, between the PES
time stamps (at frame offset 40) of one video frame and the next.
"""
import json
import os
import struct
import sys
import time


def slot_second(t):
    tm = time.localtime(t)
    return (tm.tm_min % 10) * 60 + min(tm.tm_sec, 59)


def pes_pts(data, off, length):
    """The PTS of the PES header at frame offset 40, or None."""
    p = data[off + 40:off + min(length, 54)]
    if len(p) < 14 or p[0:3] != b"\0\0\1" or not 0xC0 <= p[3] <= 0xEF:
        return None
    if p[7] >> 6 not in (2, 3):
        return None
    b = p[9:14]
    return (((b[0] >> 1) & 7) << 30 | b[1] << 22 | (b[2] >> 1) << 15 |
            b[3] << 7 | b[4] >> 1)


def check(path):
    errors = []
    data = open(path, "rb").read()
    out = {"file": os.path.basename(path), "size": len(data)}
    if len(data) < 104:
        return out, ["shorter than a header"]
    magic, server, channel, r7, name, smap, r99, index_off = struct.unpack(
        "<4sHBB16s75sBI", data[:104])
    out.update(server=server, channel=channel, index_offset=index_off,
               name=name.split(b"\0", 1)[0].decode("latin-1"))
    if magic != b"KVXR":
        errors.append("bad magic")
    if r7 != 0 or r99 != 0:
        errors.append("reserved bytes not zero")
    if not 104 <= index_off <= len(data):
        return out, errors + ["index offset outside the file"]
    if (len(data) - index_off) % 12:
        errors.append("index length not a multiple of 12")
    count = (len(data) - index_off) // 12
    out["entries"] = count
    pos = 104
    since = 0
    seconds = set()
    keys = 0
    jpegs = 0
    cut = 0
    last_pts = None
    steps = set()
    for i in range(count):
        off, length, flags, fmt, since_key, r11 = struct.unpack_from(
            "<IIBBBB", data, index_off + 12 * i)
        if off != pos:
            errors.append("entry %d offset %d, frame at %d" % (i, off, pos))
            break
        if off + length > index_off or length < 40:
            errors.append("entry %d outside the frames" % i)
            break
        payload, t, fflags, ffmt, _, codec = struct.unpack_from("<IIBBBB", data, off)
        if payload + 40 != length or fflags != flags or ffmt != fmt:
            errors.append("entry %d disagrees with its frame" % i)
        pts = pes_pts(data, off, length) if fflags & 0x0C == 0 else None
        if pts is not None:
            if last_pts is not None:
                steps.add((pts - last_pts) % (1 << 33))
            last_pts = pts
        if fflags & 0x0C == 0 and codec & 0x0F >= 2 and payload > 72:
            jpegs += 1
            eoi = data.rfind(b"\xff\xd9", off + 72, off + length)
            if eoi < 0 or eoi + 2 > off + payload:
                cut += 1
        expect = 0 if flags & 3 == 0 else (since + 1) % 256
        if since_key != expect or r11 != 0:
            errors.append("entry %d frames-since-key %d, want %d" % (i, since_key, expect))
        since = since_key
        keys += flags & 3 == 0
        seconds.add(slot_second(t))
        pos = off + length
    if pos != index_off and not errors:
        errors.append("frames end at %d, index at %d" % (pos, index_off))
    marked = {s for s in range(600) if smap[s // 8] & (0x80 >> (s % 8))}
    if not seconds <= marked:
        errors.append("seconds of frames missing from the map")
    out.update(keys=keys, seconds_marked=len(marked), jpeg_frames=jpegs,
               jpeg_cut_by_layout=cut, video_pts_steps=sorted(steps))
    if os.path.exists(path + ".imsi"):
        errors.append("side file still present")
    return out, errors


def main():
    bad = False
    for path in sys.argv[1:]:
        out, errors = check(path)
        out["errors"] = errors
        bad = bad or bool(errors)
        print(json.dumps(out, sort_keys=True))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
