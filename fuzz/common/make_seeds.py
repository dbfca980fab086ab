#!/usr/bin/env python3
"""Writes the seed inputs of notice_fuzz: window link streams carrying change
notices. Each seed is one chunk-size byte, then frames (four little-endian
u32: message 0x4A, wParam, dwData, cbData; then the data). The 356-byte
records are packed here from the record's field table, apart from the C++
codec, so a misreading on one side cannot agree with itself. The outputs are
checked in; run this only to change them.
"""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus"

# Kind, Action, Index, GroupName[21], pad[3], GroupIndex, ServerIndex, IP[16],
# IPType, MAC[18], Model[5], Name[15], LoginID[17], LoginPW[9], SWRUse, Port,
# Right, Type, Memo[210], pad[2]
RECORD = struct.Struct("<iii21s3xii16si18s5s15s17s9siiii210s2x")
assert RECORD.size == 356


def text(value, size):
    data = value.encode("cp949")
    assert len(data) < size
    return data


def record(kind, action, index, group_name="", group_index=-1, server_index=-1, ip="",
           ip_type=-1, mac="", model="", name="", login_id="", login_pw="", swr_use=-1,
           port=-1, right=-1, type_=-1, memo=""):
    return RECORD.pack(kind, action, index, text(group_name, 21), group_index, server_index,
                       text(ip, 16), ip_type, text(mac, 18), text(model, 5), text(name, 15),
                       text(login_id, 17), text(login_pw, 9), swr_use, port, right, type_,
                       text(memo, 210))


def frame(data, message=0x4A, wparam=0, dwdata=0):
    return struct.pack("<IIII", message, wparam, dwdata, len(data)) + data


def main():
    server = record(1, 1, 7, group_index=3, server_index=7, ip="192.168.0.10", ip_type=1,
                    mac="00:1A:2B:3C:4D:5E", model="8001", name="서울 1", login_id="molva",
                    login_pw="57193846", swr_use=1, port=7000, right=2, type_=0, memo="메모")
    seeds = {
        "group-added": b"\xff" + frame(record(0, 0, 12, group_name="신규 서버")),
        "server-modified": b"\x10" + frame(server),
        "server-deleted": b"\x00" + frame(record(1, 2, 9)),
        "virtual-added": b"\x40" + frame(record(1, 0, 20, group_index=1, server_index=20,
                                                 model="FF00", name="가상", type_=1)),
        "two-notices": b"\x07" + frame(server) + frame(record(0, 1, 3, group_name="본사")),
        "short-record": b"\xff" + frame(server[:355]),
        "long-record": b"\xff" + frame(server + b"\0"),
        "over-limit": b"\xff" + struct.pack("<IIII", 0x4A, 0, 0, 65537) + b"\0" * 64,
        "full-fields": b"\xff" + frame(RECORD.pack(1, 1, 1, b"A" * 21, 1, 1, b"9" * 16, 0,
                                                   b"F" * 18, b"FFFF0", b"N" * 15, b"I" * 17,
                                                   b"P" * 9, 0, 0, 0, 0, b"m" * 210)),
        "bare-record": b"\x00" + server,
    }
    OUT.mkdir(exist_ok=True)
    for name, data in seeds.items():
        (OUT / name).write_bytes(data)


if __name__ == "__main__":
    main()
