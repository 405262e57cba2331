#!/usr/bin/env python3
"""Writes the zip library's tool-made fixtures into a folder, and lists archives as an independent
reader sees them.

  make-fixtures.py write FOLDER   python-made archives: stored, deflated with comments, streamed
  make-fixtures.py list ARCHIVE   one line per entry: raw name (hex), size, compressed size,
                                  CRC-32 (hex), method, flags
"""
import io
import sys
import zipfile


class Unseekable(io.RawIOBase):
    """A stream without seek, so the writer must put data descriptors after each member."""

    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)


def members(z):
    z.writestr("cover.jpg", b"\xff\xd8" + bytes(range(256)) * 40)
    z.writestr("pages/", b"")
    z.writestr("pages/001.txt", "page one\n" * 50)
    z.writestr("pages/caf\u00e9.txt", "accented name")
    z.writestr("empty.txt", b"")


def write(folder):
    with zipfile.ZipFile(f"{folder}/py-stored.zip", "w", zipfile.ZIP_STORED) as z:
        members(z)
    with zipfile.ZipFile(f"{folder}/py-deflated.zip", "w", zipfile.ZIP_DEFLATED) as z:
        members(z)
        z.comment = b"archive comment \x01\xff"
        info = zipfile.ZipInfo("commented.txt", date_time=(2001, 2, 3, 4, 5, 6))
        info.comment = b"entry comment"
        z.writestr(info, "x")
    with open(f"{folder}/py-stream.zip", "wb") as f:
        with zipfile.ZipFile(Unseekable(f), "w", zipfile.ZIP_DEFLATED) as z:
            members(z)


def raw_name(info):
    return info.filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")


def list_archive(path):
    with zipfile.ZipFile(path) as z:
        for i in z.infolist():
            print(f"{raw_name(i).hex()}\t{i.file_size}\t{i.compress_size}\t{i.CRC:08x}\t"
                  f"{i.compress_type}\t{i.flag_bits}")


if __name__ == "__main__":
    {"write": write, "list": list_archive}[sys.argv[1]](sys.argv[2])
