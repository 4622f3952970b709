"""Byte ranges against the real program: a range whose numbers do not fit in 64 bits is ignored
like any invalid one, and a resumed download names the version it has by the strong ETag of
its first part, so a file rewritten within the same second is sent whole, never spliced."""

import os
import tempfile
import time

from harness import exchange, run, start


def get(port, target, *headers):
    request = "GET %s HTTP/1.1\r\nHost: t\r\n%s\r\n" % (target, "".join(h + "\r\n" for h in headers))
    response = exchange(port, request.encode())
    head, _, body = response.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    fields = dict(line.split(": ", 1) for line in lines[1:] if ": " in line)
    return lines[0], fields, body


def write_version(path, content, mtime_ns):
    with open(path, "wb") as f:
        f.write(content)
    os.utime(path, ns=(mtime_ns, mtime_ns))


def main(binary, results):
    folder = tempfile.mkdtemp(prefix="lf-validators-")
    path = os.path.join(folder, "doc.txt")
    # Two versions of one size within one second, a while ago: the same Last-Modified date.
    second = (int(time.time()) - 100) * 1_000_000_000
    first, second_version = b"first version\n" * 64, b"other version\n" * 64
    write_version(path, first, second + 100_000_000)

    with start(binary, folder, "--ranges") as server:
        port = server.port

        status, _, body = get(port, "/doc.txt",
                              "Range: bytes=30000000000000000000-20000000000000000000")
        results.check("a range that overflows 64 bits is ignored: 200 and every byte",
                      status == "HTTP/1.1 200 OK" and body == first, status)

        status, fields, body = get(port, "/doc.txt", "Range: bytes=0-99")
        tag = fields.get("ETag", "")
        # What a client resumes with: the entity tag when there is one, else the date.
        validator = tag or fields.get("Last-Modified", "")
        results.check("a part carries a strong entity tag",
                      status == "HTTP/1.1 206 Partial Content" and tag.startswith('"')
                      and body == first[:100], "%s %r" % (status, tag))
        status, _, body = get(port, "/doc.txt", "Range: bytes=100-", "If-Range: " + validator)
        results.check("the same version resumes", status == "HTTP/1.1 206 Partial Content"
                      and body == first[100:], status)

        write_version(path, second_version, second + 600_000_000)
        status, fields, body = get(port, "/doc.txt", "Range: bytes=100-", "If-Range: " + validator)
        results.check("a same-second rewrite is sent whole to the first version's tag",
                      status == "HTTP/1.1 200 OK" and body == second_version, status)
        new_tag = fields.get("ETag", "")
        results.check("the rewrite has a tag of its own", new_tag not in ("", tag), new_tag)
        status, _, _ = get(port, "/doc.txt", "Range: bytes=100-", "If-Range: W/" + new_tag)
        results.check("a weak tag never resumes", status == "HTTP/1.1 200 OK", status)
    errors = "\n".join(server.errors)
    results.check("no sanitizer report", not server.sanitizer_reports(), errors)


if __name__ == "__main__":
    run(main)
