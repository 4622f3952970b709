"""Starts lanternfield-headless on a free loopback port for a client test, and stops it."""

import contextlib
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _drain(stream, lines):
    for line in iter(stream.readline, b""):
        lines.append(line.decode(errors="replace").rstrip("\n"))


class Output:
    """What the server printed: a line per finished connection, and its messages."""

    def __init__(self):
        self.lines = []
        self.errors = []  # the start-up line, and whatever a sanitizer reports

    def sanitizer_reports(self):
        return [line for line in self.errors if "Sanitizer" in line or "runtime error" in line]


@contextlib.contextmanager
def headless_drained(binary, folder, *flags, timeout=10):
    """Yields (base URL, Output). The output is read while the server runs, so a full pipe never
    blocks it; the server is stopped on exit, and then the output is whole."""
    server, port = start(binary, folder, *flags, timeout=timeout)
    output = Output()
    readers = [threading.Thread(target=_drain, args=(server.stdout, output.lines), daemon=True),
               threading.Thread(target=_drain, args=(server.stderr, output.errors), daemon=True)]
    for reader in readers:
        reader.start()
    try:
        yield "http://127.0.0.1:%d" % port, output
    finally:
        stop(server)
        for reader in readers:
            reader.join(timeout=5)


@contextlib.contextmanager
def headless(binary, folder, *flags, timeout=10):
    """Yields the base URL of a running server; the server is stopped on exit."""
    with headless_drained(binary, folder, *flags, timeout=timeout) as (base, _):
        yield base


def exchange(port, request, timeout=10):
    """Sends raw request bytes to the loopback port and returns everything until the close."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as client:
        client.sendall(request)
        received = b""
        while True:
            part = client.recv(65536)
            if not part:
                return received
            received += part


def private_program(binary):
    """A link to the program in a fresh folder, so that it reads no settings file of another run
    (the settings file lives next to the executable)."""
    workdir = tempfile.mkdtemp(prefix="lf-client-")
    program = os.path.join(workdir, "lanternfield-headless")
    os.symlink(os.path.abspath(binary), program)
    return program


def start(binary, folder, *flags, timeout=10):
    """Starts the server and waits until it accepts; returns (process, port)."""
    port = free_port()
    args = [private_program(binary), "--folder", folder, "--port", str(port),
            "--interface", "127.0.0.1", *flags]
    server = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + timeout
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return server, port
        except OSError:
            if server.poll() is not None or time.monotonic() > deadline:
                stop(server)
                raise RuntimeError("server did not start: %s" % server.stderr.read().decode())
            time.sleep(0.05)


def stop(server):
    if server.poll() is None:
        server.terminate()
    try:
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        server.kill()
        server.wait()


class Results:
    """Counts checks and ends the script with the plain closing line."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print("ok   %s" % name)
        else:
            self.failed += 1
            print("FAIL %s %s" % (name, detail))

    def finish(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        sys.exit(1 if self.failed else 0)
