"""Files sent to the server with real clients: curl's PUT (with and without Expect, and chunked
from a pipe), curl's and Python requests' forms, all byte-identical in the inbox; uploads that
end early leave nothing; with the password, only a client that has it may send."""

import hashlib
import os
import socket
import subprocess
import tempfile
import time

import requests
from requests.auth import HTTPDigestAuth

from harness import LOOPBACK, run, run_program, start

PASSWORD = "letmein"


def curl(*args, stdin=None):
    return subprocess.run(["curl", "-sS", "--max-time", "60", *args], capture_output=True,
                          timeout=90, stdin=stdin)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def make_file(folder, name, size):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(os.urandom(size))
    return path


def names(folder):
    return sorted(os.listdir(folder))


def wait_for_names(folder, expected, seconds=10):
    deadline = time.monotonic() + seconds
    while names(folder) != expected and time.monotonic() < deadline:
        time.sleep(0.05)
    return names(folder)


def main(binary, results):
    if "--receive" not in run_program(binary, "--help").stdout:
        print("skipped: this build has no --receive")
        return
    served = tempfile.mkdtemp(prefix="lf-receive-served-")
    sources = tempfile.mkdtemp(prefix="lf-receive-sources-")
    inbox = tempfile.mkdtemp(prefix="lf-receive-inbox-")
    big = make_file(sources, "big.bin", 3 * 1024 * 1024 + 7)
    small = make_file(sources, "small.txt", 1000)
    other = make_file(sources, "other name.dat", 200 * 1024 + 1)

    def received(name, source):
        path = os.path.join(inbox, name)
        return os.path.exists(path) and digest(path) == digest(source)

    with start(binary, served, "--receive", inbox) as server:
        base = server.base
        put = curl("-T", big, "-w", "%{http_code}", base + "/")
        results.check("curl -T (3 MiB, with Expect: 100-continue) stores it byte-identical",
                      received("big.bin", big) and put.stdout.endswith(b"201"), put)
        again = curl("-H", "Expect:", "-T", big, base + "/")
        results.check("without Expect, a name taken gets the next free one",
                      received("big (2).bin", big) and b"Stored as: big (2).bin" in again.stdout,
                      again)
        with open(other, "rb") as piped:
            chunked = curl("-T", "-", base + "/piped.dat", stdin=piped)
        results.check("curl -T - from a pipe (chunked)", received("piped.dat", other), chunked)

        form = curl("-F", "a=@%s" % small, "-F", "b=@%s" % other, "-F", "note=hi", base + "/")
        results.check("curl -F with two files stores both",
                      received("small.txt", small) and received("other name.dat", other), form)
        results.check("the page names each file and links back",
                      b"small.txt" in form.stdout and b'<A HREF="/">' in form.stdout, form)

        with open(small, "rb") as a, open(big, "rb") as b:
            reply = requests.post(base + "/", files={"one": ("from requests.txt", a),
                                                     "two": ("../../evil.bin", b)}, timeout=60)
        results.check("Python requests' multipart body",
                      reply.status_code == 200 and received("from requests.txt", small)
                      and received("evil.bin", big), reply.text)

        before = names(inbox)
        with socket.create_connection((LOOPBACK, server.port), timeout=10) as client:
            client.sendall(b"PUT /cut.bin HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n")
            client.sendall(os.urandom(1000000))
            time.sleep(0.3)
        left = wait_for_names(inbox, before)
        results.check("a client that leaves mid-body leaves no file and no temporary",
                      left == before, repr(left))
        results.check("the log line shows the code and the stored name",
                      server.wait_for_output("201 Created   /piped.dat -> piped.dat"),
                      "\n".join(server.lines))
        results.check("no sanitizer reports", not server.sanitizer_reports(),
                      "\n".join(server.errors))

    gone = tempfile.mkdtemp(prefix="lf-receive-gone-")
    with start(binary, served, "--receive", gone) as server:
        os.rmdir(gone)
        refused = curl("-T", small, "-w", "%{http_code}", server.base + "/")
        results.check("a receive folder removed while serving: 503 naming the cause",
                      refused.stdout.endswith(b"503") and b"does not exist" in refused.stdout,
                      refused)
        results.check("the log line shows the 503",
                      server.wait_for_output("503 Service Unavailable"), "\n".join(server.lines))

    password_file = os.path.join(sources, "password")
    with open(password_file, "w") as f:
        f.write(PASSWORD + "\n")
    locked = tempfile.mkdtemp(prefix="lf-receive-locked-")
    with start(binary, served, "--receive", locked, "--name", "lf",
               "--password-file", password_file) as server:
        refused = curl("-T", big, "-w", "%{http_code}", server.base + "/")
        results.check("without the password: 401 and nothing stored",
                      refused.stdout.endswith(b"401") and names(locked) == [], refused)
        allowed = curl("--digest", "-u", ":" + PASSWORD, "-T", big, "-w", "%{http_code}",
                       server.base + "/")
        results.check("curl --digest with the password stores the file",
                      allowed.stdout.endswith(b"201") and digest(os.path.join(locked, "big.bin"))
                      == digest(big), allowed)
        with open(small, "rb") as a:
            reply = requests.post(server.base + "/", files={"f": ("auth.txt", a)},
                                  auth=HTTPDigestAuth("", PASSWORD), timeout=60)
        results.check("requests with Digest posts the form", reply.status_code == 200
                      and os.path.exists(os.path.join(locked, "auth.txt")), reply.status_code)


if __name__ == "__main__":
    run(main)
