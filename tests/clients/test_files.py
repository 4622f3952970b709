"""Files over HTTP with real clients: curl transfers byte-identical, output lines, clean stops."""

import hashlib
import os
import signal
import subprocess
import tempfile
import time

from harness import LOOPBACK, run, run_program, start


def curl(*args):
    return subprocess.run(["curl", "-sS", *args], capture_output=True, text=True, timeout=60)


def main(binary, results):
    folder = tempfile.mkdtemp(prefix="lf-files-")
    payload = os.urandom(7 * 1024 * 1024 + 123)
    with open(os.path.join(folder, "big.bin"), "wb") as f:
        f.write(payload)
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("<p>home</p>")
    os.mkdir(os.path.join(folder, "sub"))

    with start(binary, folder) as server:
        base = server.base
        out = os.path.join(tempfile.mkdtemp(), "copy.bin")
        download = curl("-o", out, "-w", "%{http_code}", base + "/big.bin")
        with open(out, "rb") as f:
            copy = f.read()
        results.check("curl gets a 7 MiB file byte-identical",
                      hashlib.sha256(copy).digest() == hashlib.sha256(payload).digest(),
                      download.stdout + download.stderr)
        results.check("status 200", download.stdout == "200", download.stdout)
        head = curl("-I", base + "/big.bin")
        results.check("HEAD gives the length",
                      "Content-Length: %d\n" % len(payload) in head.stdout, head.stdout)
        home = curl(base + "/")
        results.check("a folder answers with its default document", home.stdout == "<p>home</p>",
                      home.stdout)
        redirect = curl("-o", "/dev/null", "-w", "%{http_code} %{redirect_url}", base + "/sub")
        results.check("a folder without its slash is redirected",
                      redirect.stdout == "301 %s/sub/" % base, redirect.stdout)

    for sig in (signal.SIGTERM, signal.SIGINT):
        server = start(binary, folder)
        curl("-o", "/dev/null", server.base + "/index.html")
        time.sleep(0.3)
        server.stop(sig)
        # One line is the harness's own probe that waited for the port; it may finish last.
        served = [line for line in server.lines if "   200 OK   /index.html   curl/" in line]
        results.check("exit code 0 on %s" % sig.name, server.returncode == 0,
                      "\n".join(server.errors))
        results.check("one line per finished connection (%s)" % sig.name,
                      len(server.lines) == 2 and len(served) == 1, repr(server.lines))

    log = os.path.join(tempfile.mkdtemp(), "connections.log")
    with start(binary, folder, "--log", log) as server:
        for _ in range(30):
            curl("-o", "/dev/null", server.base + "/index.html")
    with open(log, "rb") as f:
        entries = f.read().decode().split("\r\n")[1:]
    results.check("--log appends an entry per connection",
                  sum("   200 OK   /index.html   curl/" in entry for entry in entries) == 30,
                  repr(entries[:3]))

    with start(binary, folder) as server:
        busy = run_program(binary, "--folder", folder, "--port", str(server.port),
                           "--interface", LOOPBACK)
        results.check("a busy port exits with 1", busy.returncode == 1, str(busy.returncode))
        results.check("a busy port says why", "Unable to bind socket" in busy.stderr, busy.stderr)

    bad = run_program(binary, "--port", "http")
    results.check("a bad flag is refused with a message", bad.returncode == 2 and
                  "--port" in bad.stderr, bad.stderr)


if __name__ == "__main__":
    run(main)
