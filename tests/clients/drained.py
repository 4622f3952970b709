"""The headless server for tests that make hundreds of connections: its output is read while it
runs, so that a full pipe never blocks the server on its per-connection line."""

import contextlib
import threading

from harness import start, stop


def _drain(stream, lines):
    for line in iter(stream.readline, b""):
        lines.append(line.decode(errors="replace").rstrip("\n"))


@contextlib.contextmanager
def headless_drained(binary, folder, *flags, timeout=10):
    """Yields (base URL, list of output lines so far); the server is stopped on exit."""
    server, port = start(binary, folder, *flags, timeout=timeout)
    lines, errors = [], []
    readers = [threading.Thread(target=_drain, args=(server.stdout, lines), daemon=True),
               threading.Thread(target=_drain, args=(server.stderr, errors), daemon=True)]
    for reader in readers:
        reader.start()
    try:
        yield "http://127.0.0.1:%d" % port, lines
    finally:
        stop(server)
        for reader in readers:
            reader.join(timeout=5)
