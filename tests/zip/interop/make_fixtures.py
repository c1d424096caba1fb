#!/usr/bin/env python3
"""Makes the ZIP engine's interop fixtures once per build folder with real peers (Info-ZIP zip,
7z, bsdtar, python's zipfile, and an AES oracle of python and openssl), and writes beside each
archive a manifest of what python's zipfile lists and what each file must contain.

Usage: make_fixtures.py OUTPUT_FOLDER
"""
import hashlib
import hmac
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import time
import zipfile
import zlib

OUT = os.path.abspath(sys.argv[1])
STAMP = os.path.join(OUT, "fixtures.stamp")
VERSION = "6"
SRC = os.path.join(OUT, "src")
FIXED_TIME = time.mktime((2024, 5, 17, 13, 45, 20, 0, 0, -1))


def sha(data):
    return hashlib.sha256(data).hexdigest()


def run(args, cwd=None, stdin=None):
    subprocess.run(args, cwd=cwd, check=True, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_sources():
    rng = random.Random(1234)
    words = ["alpha", "beta", "gamma", "delta", "wire", "look", "board", "scan", "chip", "bus"]
    text = "\n".join(" ".join(rng.choice(words) for _ in range(12)) for _ in range(4000)).encode()
    files = {
        "text.txt": text,
        "random.bin": bytes(rng.getrandbits(8) for _ in range(65536)),
        "empty.txt": b"",
        "one.txt": b"1",
        "small.txt": b"under twenty",
        "exec.sh": b"#!/bin/sh\necho wirelook\n",
        "sub/dir/nested.txt": b"nested " * 100,
        "Grüße-ü.txt": "unicode name".encode(),
    }
    shutil.rmtree(SRC, ignore_errors=True)
    for name, data in files.items():
        path = os.path.join(SRC, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (FIXED_TIME, FIXED_TIME))
    os.chmod(os.path.join(SRC, "exec.sh"), 0o755)
    os.makedirs(os.path.join(SRC, "emptydir"), exist_ok=True)
    return files


def aes_method(extra):
    """The actual method in a WinZip AES extra block, or None."""
    at = 0
    while at + 4 <= len(extra):
        block, size = struct.unpack_from("<HH", extra, at)
        if block == 0x9901 and size >= 7:
            return struct.unpack_from("<H", extra, at + 9)[0]
        at += 4 + size
    return None


def manifest(archive, contents, metadata_encoding=None, password=None, expect=None, read_with_python=False):
    """Python's view of the archive and what each entry must give when extracted."""
    kwargs = {"metadata_encoding": metadata_encoding} if metadata_encoding else {}
    entries = []
    with zipfile.ZipFile(archive, **kwargs) as zf:
        for info in zf.infolist():
            entry = {
                "name": info.filename,
                "size": info.file_size,
                "csize": info.compress_size,
                "crc": info.CRC,
                "method": info.compress_type,
                "date_time": list(info.date_time),
                "is_dir": info.is_dir(),
                "mode": (info.external_attr >> 16) if info.create_system == 3 else 0,
            }
            actual = aes_method(info.extra)
            if actual is not None:
                entry["actual"] = actual
            key = info.filename
            if not info.is_dir():
                if read_with_python:
                    entry["sha256"] = sha(zf.read(info, pwd=password))
                elif key in contents:
                    entry["sha256"] = sha(contents[key])
            if expect and key in expect:
                entry["expect"] = expect[key]
            entries.append(entry)
    with open(archive + ".json", "w", encoding="utf-8") as f:
        json.dump({"entries": entries}, f, ensure_ascii=False)


def local_header_and_central(name_bytes, data, method, flags, host, external, crc, extra=b"", csize=None, usize=None,
                             dostime=0x6E8A, dosdate=0x58B1, offset=0):
    csize = len(data) if csize is None else csize
    usize = csize if usize is None else usize
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 51 if method == 99 else 20, flags, method, dostime, dosdate, crc,
                        csize, usize, len(name_bytes), len(extra)) + name_bytes + extra + data
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, host << 8 | 20, 51 if method == 99 else 20, flags,
                          method, dostime, dosdate, crc, csize, usize, len(name_bytes), len(extra), 0, 0, 0, external,
                          offset) + name_bytes + extra
    return local, central


def write_zip(path, parts, comment=b""):
    body = b""
    central = b""
    for builder in parts:
        local, entry = builder(len(body))
        body += local
        central += entry
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(parts), len(parts), len(central), len(body), len(comment))
    with open(path, "wb") as f:
        f.write(body + central + end + comment)


def cp437_fixture(path):
    data = b"oem name"
    name = "Grüße.txt".encode("cp437")
    write_zip(path, [lambda off: local_header_and_central(name, data, 0, 0, 0, 0x20, zlib.crc32(data), offset=off)])
    return {"Grüße.txt": data}


class PipeOut:
    """A sink without seek or tell: python's zipfile writes to it as to a pipe."""

    def __init__(self):
        self.data = bytearray()

    def write(self, data):
        self.data += data
        return len(data)

    def flush(self):
        pass


class Cp437Info(zipfile.ZipInfo):
    """Stores its name in CP437 without the UTF-8 flag."""

    def _encodeFilenameFlags(self):
        return self.filename.encode("cp437"), self.flag_bits


def openssl_ecb(key, blocks):
    result = subprocess.run(["openssl", "enc", "-aes-%d-ecb" % (len(key) * 8), "-nopad", "-K", key.hex()],
                            input=blocks, stdout=subprocess.PIPE, check=True)
    return result.stdout


def aes_oracle_fixture(path):
    """AE-2 entries built field by field: PBKDF2-HMAC-SHA1 keys, a little-endian counter
    encrypted by openssl, HMAC-SHA1 over the ciphertext."""
    password = b"oracle-pass"
    items = [("oracle-256.txt", 32, b"WinZip AES oracle " * 50, 8), ("oracle-128.bin", 16, b"\x00\x01\x02" * 7, 0)]
    contents = {}
    builders = []
    for name, key_length, plain, method in items:
        salt = bytes(range(key_length // 2))
        derived = hashlib.pbkdf2_hmac("sha1", password, salt, 1000, 2 * key_length + 2)
        enc_key, mac_key, verifier = derived[:key_length], derived[key_length:2 * key_length], derived[-2:]
        payload = zlib.compress(plain, 9)[2:-4] if method == 8 else plain
        blocks = b"".join(struct.pack("<Q", i + 1) + b"\0" * 8 for i in range((len(payload) + 15) // 16))
        stream = openssl_ecb(enc_key, blocks)
        cipher = bytes(a ^ b for a, b in zip(payload, stream))
        code = hmac.new(mac_key, cipher, hashlib.sha1).digest()[:10]
        data = salt + verifier + cipher + code
        strength = {16: 1, 24: 2, 32: 3}[key_length]
        extra = struct.pack("<HHH2sBH", 0x9901, 7, 2, b"AE", strength, method)
        contents[name] = plain
        builders.append(lambda off, n=name.encode(), d=data, e=extra, p=plain:
                        local_header_and_central(n, d, 99, 1, 0, 0x20, 0, e, usize=len(p), offset=off))
    write_zip(path, builders)
    with open(path + ".oracle.json", "w") as f:
        json.dump({"password": password.decode()}, f)
    return contents


def main():
    if os.path.exists(STAMP) and open(STAMP).read() == VERSION:
        return 0
    os.makedirs(OUT, exist_ok=True)
    files = make_sources()
    contents = dict(files)
    tops = sorted(os.listdir(SRC))
    z = lambda name: os.path.join(OUT, name)
    for name in os.listdir(OUT):
        if name.endswith(".zip") or name.endswith(".json") or name.endswith(".exe"):
            os.remove(z(name))

    # Info-ZIP zip: stored, best, piped, traditional encryption, bzip2.
    run(["zip", "-r", "-0", "-q", z("zip-r0.zip")] + tops, cwd=SRC)
    manifest(z("zip-r0.zip"), contents, "utf-8")
    run(["zip", "-r", "-9", "-q", z("zip-r9.zip")] + tops, cwd=SRC)
    manifest(z("zip-r9.zip"), contents, "utf-8")
    with open(os.path.join(SRC, "text.txt"), "rb") as stdin:
        with open(z("zip-pipe.zip"), "wb") as out:
            subprocess.run(["zip", "-q", "-", "-"], stdin=stdin, stdout=out, check=True)
    manifest(z("zip-pipe.zip"), {"-": files["text.txt"]})
    run(["zip", "-r", "-q", "-P", "secret", z("zip-P.zip"), "text.txt", "one.txt", "sub"], cwd=SRC)
    manifest(z("zip-P.zip"), contents, "utf-8")
    run(["zip", "-q", "-Z", "bzip2", z("zip-bzip2.zip"), "text.txt", "one.txt"], cwd=SRC)
    manifest(z("zip-bzip2.zip"), contents, "utf-8", expect={"text.txt": 8})

    # python's zipfile: Zip64 records, a 65,535-byte comment, UTF-8 names with bit 11.
    with zipfile.ZipFile(z("py-zip64.zip"), "w", zipfile.ZIP_DEFLATED) as zf:
        for name in ("text.txt", "empty.txt", "random.bin"):
            with zf.open(name, "w", force_zip64=True) as f:
                f.write(files[name])
    manifest(z("py-zip64.zip"), contents)
    with zipfile.ZipFile(z("py-comment.zip"), "w", zipfile.ZIP_DEFLATED) as zf:
        zf.writestr("text.txt", files["text.txt"])
        zf.comment = b"c" * 65535
    manifest(z("py-comment.zip"), contents)
    with zipfile.ZipFile(z("py-utf8.zip"), "w", zipfile.ZIP_DEFLATED) as zf:
        for name in ("Grüße-ü.txt", "text.txt"):
            zf.writestr(name, files[name])
        zf.writestr("日本語/ファイル.txt", b"cjk")
    manifest(z("py-utf8.zip"), dict(contents, **{"日本語/ファイル.txt": b"cjk"}))
    with zipfile.ZipFile(z("py-70000.zip"), "w", zipfile.ZIP_STORED) as zf:
        for i in range(70000):
            zf.writestr("d%02d/f%05d.txt" % (i % 50, i), b"%d" % i)
    manifest(z("py-70000.zip"), {}, read_with_python=True)
    # A 4 GiB + 1 entry streamed at level 1.
    with zipfile.ZipFile(z("py-4g.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=1) as zf:
        with zf.open("big.bin", "w", force_zip64=True) as f:
            chunk = b"\0" * (1 << 22)
            for _ in range(1024):
                f.write(chunk)
            f.write(b"\1")
    manifest(z("py-4g.zip"), {})

    # 7-Zip: WinZip AES of three strengths, Deflate64.
    for bits in (128, 192, 256):
        name = "7z-aes%d.zip" % bits
        run(["7z", "a", "-tzip", "-mem=AES%d" % bits, "-psecret", z(name), "empty.txt", "one.txt", "text.txt"],
            cwd=SRC)
        manifest(z(name), contents)
    run(["7z", "a", "-tzip", "-mm=Deflate64", z("7z-deflate64.zip"), "text.txt", "one.txt"], cwd=SRC)
    manifest(z("7z-deflate64.zip"), contents, expect={"text.txt": 55})

    # bsdtar: AES-256 (AE-1 from 20 bytes up, AE-2 below) and traditional encryption.
    for kind in ("aes256", "zipcrypt"):
        run(["bsdtar", "--format", "zip", "--options", "zip:encryption=" + kind, "--passphrase", "secret", "-cf",
             z("bsdtar-%s.zip" % kind), "text.txt", "small.txt", "one.txt", "random.bin"], cwd=SRC)
        manifest(z("bsdtar-%s.zip" % kind), contents)

    # A 1,000-byte stub in front: raw, and with offsets adjusted by zip -A.
    stub = bytes((i * 31) & 0xFF for i in range(1000))
    for source, target in (("zip-r9.zip", "stub-raw.zip"), ("py-70000.zip", "stub-70000.zip")):
        with open(z(source), "rb") as f:
            data = f.read()
        with open(z(target), "wb") as f:
            f.write(stub + data)
        shutil.copy(z(source) + ".json", z(target) + ".json")
    shutil.copy(z("stub-raw.zip"), z("stub-A.zip"))
    run(["zip", "-A", "-q", z("stub-A.zip")])
    shutil.copy(z("zip-r9.zip") + ".json", z("stub-A.zip") + ".json")

    # Archives written as a stream (data descriptors, or sizes in the local Zip64 block) behind
    # the stub: zip and 7-Zip to a pipe, python's zipfile to a pipe and with Zip64 forced, and
    # zip -A over the piped one.
    streamed = ["text.txt", "one.txt", "empty.txt", "sub/dir/nested.txt", "random.bin"]
    written = {
        "zip": subprocess.run(["zip", "-q", "-"] + streamed, cwd=SRC, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True).stdout,
        "7z": subprocess.run(["7z", "a", "-tzip", "-so", "-an"] + streamed, cwd=SRC, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=True).stdout,
    }
    for kind, zip64 in (("py", False), ("py64", True)):
        pipe = PipeOut()
        with zipfile.ZipFile(pipe, "w", zipfile.ZIP_DEFLATED) as zf:
            for name in streamed:
                with zf.open(name, "w", force_zip64=zip64) as f:
                    f.write(files[name])
        written[kind] = bytes(pipe.data)
    with open(z("py-zip64.zip"), "rb") as f:
        written["py64-file"] = f.read()
    # Over 4 GiB: 0xFFFFFFFF for both sizes in the local header, the sizes in its Zip64 block.
    with open(z("py-4g.zip"), "rb") as f:
        written["py-4g"] = f.read()
    for kind, data in written.items():
        name = "stub-streamed-%s.zip" % kind
        with open(z(name), "wb") as f:
            f.write(stub + data)
        manifest(z(name), contents)
    shutil.copy(z("stub-streamed-zip.zip"), z("stub-streamed-zip-A.zip"))
    run(["zip", "-A", "-q", z("stub-streamed-zip-A.zip")])
    manifest(z("stub-streamed-zip-A.zip"), contents)

    # Names in CP437 without the UTF-8 flag, some of whose characters code page 1252 lacks:
    # zip and 7-Zip store the bytes of names on disk, python's zipfile is told the code page.
    oem = {"Σ.txt": b"first sigma\n", "α.txt": b"second alpha\n", "Ä±.txt": b"third\n"}
    oem_src = os.path.join(OUT, "cp437src")
    shutil.rmtree(oem_src, ignore_errors=True)
    os.makedirs(oem_src)
    for name, data in oem.items():
        path = os.path.join(os.fsencode(oem_src), name.encode("cp437"))
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (FIXED_TIME, FIXED_TIME))
    oem_names = [name.encode("cp437") for name in oem]
    run([b"zip", b"-q", os.fsencode(z("cp437-zip.zip"))] + oem_names, cwd=oem_src)
    subprocess.run([b"7z", b"a", b"-tzip", os.fsencode(z("cp437-7z.zip"))] + oem_names, cwd=oem_src, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C", LANG="C"))
    with zipfile.ZipFile(z("cp437-py.zip"), "w", zipfile.ZIP_DEFLATED) as zf:
        for name, data in oem.items():
            info = Cp437Info(name, time.localtime(FIXED_TIME)[:6])
            info.create_system = 0
            info.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(info, data)
    for name in ("cp437-zip.zip", "cp437-7z.zip", "cp437-py.zip"):
        manifest(z(name), oem)

    # Hand-made: a CP437 name from a DOS host; the AES oracle.
    manifest(z("cp437.zip"), cp437_fixture(z("cp437.zip")))
    manifest(z("aes-oracle.zip"), aes_oracle_fixture(z("aes-oracle.zip")))

    # A directory cut in the middle, and what 7-Zip lists of it.
    with open(z("zip-r9.zip"), "rb") as f:
        data = f.read()
    start, end = data.find(b"PK\x01\x02"), data.rfind(b"PK\x05\x06")
    with open(z("cut.zip"), "wb") as f:
        f.write(data[:(start + end) // 2])
    listing = subprocess.run(["7z", "l", "-slt", z("cut.zip")], stdout=subprocess.PIPE, check=False).stdout
    paths = [line[7:] for line in listing.decode("utf-8").splitlines() if line.startswith("Path = ")][1:]
    with open(z("cut.zip.7z.json"), "w", encoding="utf-8") as f:
        json.dump({"paths": paths}, f, ensure_ascii=False)

    # zip -y: a link stored as a link, then a file below the link's name.
    links = os.path.join(OUT, "links")
    shutil.rmtree(links, ignore_errors=True)
    os.makedirs(links)
    os.symlink("../outside", os.path.join(links, "lnk"))
    run(["zip", "-y", "-q", z("zip-y.zip"), "lnk"], cwd=links)
    os.remove(os.path.join(links, "lnk"))
    os.makedirs(os.path.join(links, "lnk"))
    with open(os.path.join(links, "lnk", "file"), "wb") as f:
        f.write(b"below the link")
    run(["zip", "-q", z("zip-y.zip"), "lnk/file"], cwd=links)
    manifest(z("zip-y.zip"), {"lnk": b"../outside", "lnk/file": b"below the link"}, "utf-8")

    with open(STAMP, "w") as f:
        f.write(VERSION)
    return 0


if __name__ == "__main__":
    sys.exit(main())
