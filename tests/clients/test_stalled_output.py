"""Standard output that nobody reads (a paused pager, Ctrl-S) never stops serving: thousands of
requests are each answered while the pipe is full, and the missed lines are counted once output
moves again. A terminal escape in a header, C0 or C1 (the 8-bit CSI as a byte and as UTF-8),
never reaches standard output or the log file."""

import os
import tempfile
import time

from harness import exchange, run, start

REQUESTS = 3000
ESCAPE = b"\x1b]52;c;ZXZpbA==\x07\x1b[2J\xc2\x9b31m\x9b2J"


def main(binary, results):
    folder = tempfile.mkdtemp(prefix="lf-stalled-")
    with open(os.path.join(folder, "page.txt"), "w") as f:
        f.write("page")
    log = os.path.join(tempfile.mkdtemp(), "stalled.log")
    server = start(binary, folder, "--log", log, drain=False)
    answered = 0
    started = time.monotonic()
    try:
        # Long lines fill the pipe after a few dozen; nobody reads it until the end.
        request = (b"GET /page.txt HTTP/1.0\r\nUser-Agent: " + ESCAPE + b"x" * 900 +
                   b"\r\n\r\n")
        for _ in range(REQUESTS):
            if exchange(server.port, request, timeout=5).endswith(b"\r\n\r\npage"):
                answered += 1
            if time.monotonic() - started > 120:
                break
    except OSError as error:
        results.check("no request hangs", False, str(error))
    finally:
        elapsed = time.monotonic() - started
        server.stop()
    results.check("every request answered while nobody reads",
                  answered == REQUESTS, "%d of %d in %.1f s" % (answered, REQUESTS, elapsed))
    lines = server.lines
    missed = sum(int(line.split()[0]) for line in lines if line.endswith(" lines not printed"))
    shown = [line for line in lines if "page.txt" in line]
    results.check("missed lines are counted", missed > 0 and missed + len(shown) == REQUESTS,
                  "%d shown, %d counted" % (len(shown), missed))
    printed = "\n".join(lines)
    results.check("no escape on standard output", "\x1b" not in printed and "\x07" not in printed)
    # Lines are read as UTF-8: a stray C1 byte would show as U+FFFD, a C1 character as itself.
    results.check("no C1 control on standard output",
                  not any("\x80" <= c <= "\x9f" or c == "\ufffd" for c in printed))
    with open(log, "rb") as f:
        logged = f.read()
    results.check("no escape in the log file", b"\x1b" not in logged and b"\x07" not in logged)
    results.check("no C1 control in the log file", b"\x9b" not in logged)
    results.check("every connection logged", logged.count(b"page.txt") == REQUESTS)


if __name__ == "__main__":
    run(main)
