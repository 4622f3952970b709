"""With --zip, a folder comes down as one .zip archive that unzip, Python's zipfile (every CRC),
bsdtar and 7z all accept: odd names, an empty folder, a 0-byte file, and a sparse file over
4 GiB (ZIP64). Content-Length is what is sent; the archive is refused where the listing is; a
file cut short while it is sent ends the connection before the announced length."""

import os
import re
import socket
import subprocess
import tempfile
import time
import zipfile

from harness import LOOPBACK, exchange, run, start

NAMES = {
    "a b.txt": b"spaces",
    "100%.txt": b"percent",
    "#hash.txt": b"hash",
    "Фото 写真.txt": b"non-latin",
    "zero.bin": b"",
    "sub/deep/file.bin": os.urandom(3 << 20),
}
ZERO_BLOCK = 1 << 20


def make_album(served):
    for name, data in NAMES.items():
        path = os.path.join(served, "album", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)
    os.makedirs(os.path.join(served, "album", "empty"))


def head_and_body(response):
    head, _, body = response.partition(b"\r\n\r\n")
    return head.decode("latin-1"), body


def content_length(head):
    found = re.search(r"\r\nContent-Length: (\d+)", head)
    return int(found.group(1)) if found else -1


def fetch_to(port, target, path):
    """GETs the target into a file, keeping runs of zeros as holes; returns the head and the
    body's length."""
    with socket.create_connection((LOOPBACK, port), timeout=60) as client, \
            open(path, "wb") as out:
        client.sendall(b"GET " + target + b" HTTP/1.1\r\nHost: a\r\n\r\n")
        received = b""
        while b"\r\n\r\n" not in received:
            part = client.recv(65536)
            if not part:
                break
            received += part
        head, _, rest = received.partition(b"\r\n\r\n")
        length = 0
        pending = rest
        while True:
            length += len(pending)
            if pending.count(0) == len(pending):
                out.seek(len(pending), os.SEEK_CUR)
            else:
                out.write(pending)
            pending = client.recv(ZERO_BLOCK)
            if not pending:
                break
        out.truncate()
    return head.decode("latin-1"), length


def tools_accept(results, label, path, every_tool_reads_all=True):
    """unzip, bsdtar, 7z and Python's zipfile open the archive; zipfile reads every byte and
    checks every CRC, and so do unzip and 7z unless told only to list (each takes from seconds
    to a minute for 5 GiB on a busy machine)."""
    tools = [["unzip", "-tqq"], ["bsdtar", "-tf"], ["7z", "t"]]
    if not every_tool_reads_all:
        tools = [["unzip", "-l"], ["bsdtar", "-tf"], ["7z", "l"]]
    for tool in tools:
        done = subprocess.run(tool + [path], capture_output=True, timeout=240)
        results.check("%s: %s accepts the archive" % (label, tool[0]), done.returncode == 0,
                      done.stdout[-500:] + done.stderr[-500:])
    with zipfile.ZipFile(path) as archive:
        results.check("%s: zipfile checks every CRC" % label, archive.testzip() is None)
        return {info.filename: info for info in archive.infolist()}


def check_album(results, server, folder):
    path = os.path.join(folder, "album.zip")
    head, length = fetch_to(server.port, b"/album/?zip", path)
    results.check("200 with an attachment named after the folder",
                  head.startswith("HTTP/1.1 200 OK\r\n") and
                  "Content-Disposition: attachment; filename=\"album.zip\"" in head, head)
    results.check("Content-Length is the bytes sent", content_length(head) == length,
                  (content_length(head), length))
    entries = tools_accept(results, "album", path)
    with zipfile.ZipFile(path) as archive:
        same = all(archive.read("album/" + name) == data for name, data in NAMES.items())
    results.check("every file's bytes and name come back", same, sorted(entries))
    results.check("the empty folder is kept", "album/empty/" in entries, sorted(entries))
    results.check("names are flagged UTF-8",
                  entries["album/Фото 写真.txt"].flag_bits & 0x800 != 0)


def check_sparse(results, server, served, folder):
    big = os.path.join(served, "big")
    os.mkdir(big)
    with open(os.path.join(big, "huge.bin"), "wb") as file:
        file.truncate(5 << 30)
    with open(os.path.join(big, "after.txt"), "wb") as file:
        file.write(b"after the big one")
    path = os.path.join(folder, "big.zip")
    started = time.monotonic()
    head, length = fetch_to(server.port, b"/big/?zip", path)
    results.check("the 5 GiB archive's length is announced and sent",
                  content_length(head) == length > 5 << 30, (head, length))
    entries = tools_accept(results, "over 4 GiB", path, every_tool_reads_all=False)
    results.check("the file over 4 GiB keeps its size", entries["big/huge.bin"].file_size == 5 << 30)
    with zipfile.ZipFile(path) as archive:
        results.check("the file behind it reads back", archive.read("big/after.txt") ==
                      b"after the big one")
    print("sparse 5 GiB archive fetched and checked in %.1f s" % (time.monotonic() - started))
    os.remove(path)


def check_cut_short(results, server, served):
    cut = os.path.join(served, "cut")
    os.mkdir(cut)
    data_path = os.path.join(cut, "data.bin")
    with open(data_path, "wb") as file:
        file.write(os.urandom(64 << 20))
    with socket.create_connection((LOOPBACK, server.port), timeout=30) as client:
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 65536)
        client.sendall(b"GET /cut/?zip HTTP/1.1\r\n\r\n")
        received = client.recv(65536)
        while b"\r\n\r\n" not in received:
            received += client.recv(65536)
        time.sleep(0.2)
        os.truncate(data_path, 1 << 20)
        while True:
            part = client.recv(1 << 20)
            if not part:
                break
            received += part
    head, body = head_and_body(received)
    results.check("a file cut short ends the connection before the announced length",
                  len(body) < content_length(head), (len(body), content_length(head)))


def check_refusals(results, binary, served):
    for flags, label in ((["--no-folder-contents"], "folder contents not allowed"),
                         ([], "path hacking")):
        with start(binary, served, "--zip", *flags) as server:
            target = b"/album/../album/" if label == "path hacking" else b"/album/"
            listed = exchange(server.port, b"GET " + target + b" HTTP/1.1\r\n\r\n")
            archived = exchange(server.port, b"GET " + target + b"?zip HTTP/1.1\r\n\r\n")
            results.check("%s: the archive gets the listing's refusal" % label,
                          listed.split(b"\r\n")[0] == archived.split(b"\r\n")[0] and
                          b" 403 " in listed, (listed[:60], archived[:60]))


def main(binary, results):
    with tempfile.TemporaryDirectory() as folder:
        served = os.path.join(folder, "www")
        os.mkdir(served)
        make_album(served)
        with start(binary, served, "--zip") as server:
            check_album(results, server, folder)
            check_cut_short(results, server, served)
            check_sparse(results, server, served, folder)
        results.check("the log names the folder",
                      any("/album/?zip" in line and "200 OK" in line for line in server.lines),
                      server.lines)
        check_refusals(results, binary, served)
        with start(binary, served) as server:
            listing = exchange(server.port, b"GET /album/?zip HTTP/1.1\r\n\r\n")
            results.check("without --zip the same request gets the listing",
                          b"<HTML>" in listing and b"PK\x03\x04" not in listing, listing[:80])


if __name__ == "__main__":
    run(main)
