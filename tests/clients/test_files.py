"""Files over HTTP with real clients: curl transfers byte-identical, output lines, clean stops."""

import hashlib
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Results, headless, private_program, start  # noqa: E402


def curl(*args):
    return subprocess.run(["curl", "-sS", *args], capture_output=True, text=True, timeout=60)


def main(binary):
    results = Results()
    folder = tempfile.mkdtemp(prefix="lf-files-")
    payload = os.urandom(7 * 1024 * 1024 + 123)
    with open(os.path.join(folder, "big.bin"), "wb") as f:
        f.write(payload)
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write("<p>home</p>")
    os.mkdir(os.path.join(folder, "sub"))

    with headless(binary, folder) as base:
        out = os.path.join(tempfile.mkdtemp(), "copy.bin")
        run = curl("-o", out, "-w", "%{http_code}", base + "/big.bin")
        with open(out, "rb") as f:
            copy = f.read()
        results.check("curl gets a 7 MiB file byte-identical",
                      hashlib.sha256(copy).digest() == hashlib.sha256(payload).digest(),
                      run.stdout + run.stderr)
        results.check("status 200", run.stdout == "200", run.stdout)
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
        server, port = start(binary, folder)
        curl("-o", "/dev/null", "http://127.0.0.1:%d/index.html" % port)
        time.sleep(0.3)
        server.send_signal(sig)
        out, err = server.communicate(timeout=10)
        # The first line is the harness's own probe that waited for the port.
        lines = out.decode().splitlines()
        results.check("exit code 0 on %s" % sig.name, server.returncode == 0, err.decode())
        results.check("one line per finished connection (%s)" % sig.name,
                      len(lines) == 2 and "   200 OK   /index.html   curl/" in lines[1],
                      repr(lines))

    log = os.path.join(tempfile.mkdtemp(), "connections.log")
    server, port = start(binary, folder, "--log", log)
    for _ in range(30):
        curl("-o", "/dev/null", "http://127.0.0.1:%d/index.html" % port)
    server.terminate()
    server.communicate(timeout=10)
    with open(log, "rb") as f:
        entries = f.read().decode().split("\r\n")[1:]
    results.check("--log appends an entry per connection",
                  sum("   200 OK   /index.html   curl/" in entry for entry in entries) == 30,
                  repr(entries[:3]))

    with headless(binary, folder) as base:
        taken = base.rsplit(":", 1)[1]
        busy = subprocess.run([private_program(binary), "--folder", folder, "--port", taken,
                               "--interface", "127.0.0.1"], capture_output=True, text=True,
                              timeout=30)
        results.check("a busy port exits with 1", busy.returncode == 1, str(busy.returncode))
        results.check("a busy port says why", "Unable to bind socket" in busy.stderr, busy.stderr)

    bad = subprocess.run([private_program(binary), "--port", "http"], capture_output=True,
                         text=True, timeout=30)
    results.check("a bad flag is refused with a message", bad.returncode == 2 and
                  "--port" in bad.stderr, bad.stderr)
    results.finish()


if __name__ == "__main__":
    main(sys.argv[1])
