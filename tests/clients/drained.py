"""The headless server for tests that make hundreds of connections: its output is read while it
runs, so that a full pipe never blocks the server on its per-connection line."""

import contextlib
import threading

from harness import start, stop


def _drain(stream, lines):
    for line in iter(stream.readline, b""):
        lines.append(line.decode(errors="replace").rstrip("\n"))


class Output:
    def __init__(self):
        self.lines = []  # one per finished connection
        self.errors = []  # stderr: the start-up line, and whatever a sanitizer reports

    def sanitizer_reports(self):
        return [line for line in self.errors if "Sanitizer" in line or "runtime error" in line]


@contextlib.contextmanager
def headless_drained(binary, folder, *flags, timeout=10):
    """Yields (base URL, Output); the server is stopped on exit, and then the output is whole."""
    server, port = start(binary, folder, *flags, timeout=timeout)
    output = Output()
    lines, errors = output.lines, output.errors
    readers = [threading.Thread(target=_drain, args=(server.stdout, lines), daemon=True),
               threading.Thread(target=_drain, args=(server.stderr, errors), daemon=True)]
    for reader in readers:
        reader.start()
    try:
        yield "http://127.0.0.1:%d" % port, output
    finally:
        stop(server)
        for reader in readers:
            reader.join(timeout=5)
