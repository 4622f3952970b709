"""Standard output that nobody reads (a paused pager, Ctrl-S) never stops serving: thousands of
requests are each answered while the pipe is full, and the missed lines are counted once output
moves again. A terminal escape in a header never reaches standard output or the log file."""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Results, exchange, start, stop  # noqa: E402

REQUESTS = 3000
ESCAPE = b"\x1b]52;c;ZXZpbA==\x07\x1b[2J"


def main(binary):
    results = Results()
    folder = tempfile.mkdtemp(prefix="lf-stalled-")
    with open(os.path.join(folder, "page.txt"), "w") as f:
        f.write("page")
    log = os.path.join(tempfile.mkdtemp(), "stalled.log")
    server, port = start(binary, folder, "--log", log)
    answered = 0
    started = time.monotonic()
    try:
        # Long lines fill the pipe after a few dozen; nobody reads it until the end.
        request = (b"GET /page.txt HTTP/1.0\r\nUser-Agent: " + ESCAPE + b"x" * 900 +
                   b"\r\n\r\n")
        for _ in range(REQUESTS):
            if exchange(port, request, timeout=5).endswith(b"\r\n\r\npage"):
                answered += 1
            if time.monotonic() - started > 120:
                break
    except OSError as error:
        results.check("no request hangs", False, str(error))
    finally:
        elapsed = time.monotonic() - started
        server.terminate()
        printed, errors = server.communicate(timeout=15)
        stop(server)
    results.check("every request answered while nobody reads",
                  answered == REQUESTS, "%d of %d in %.1f s" % (answered, REQUESTS, elapsed))
    lines = printed.decode(errors="replace").splitlines()
    missed = sum(int(line.split()[0]) for line in lines if line.endswith(" lines not printed"))
    shown = [line for line in lines if "page.txt" in line]
    results.check("missed lines are counted", missed > 0 and missed + len(shown) == REQUESTS,
                  "%d shown, %d counted" % (len(shown), missed))
    results.check("no escape on standard output", b"\x1b" not in printed and b"\x07" not in printed)
    with open(log, "rb") as f:
        logged = f.read()
    results.check("no escape in the log file", b"\x1b" not in logged and b"\x07" not in logged)
    results.check("every connection logged", logged.count(b"page.txt") == REQUESTS)
    results.finish()


if __name__ == "__main__":
    main(sys.argv[1])
