"""Running out of descriptors: the headless program under a low RLIMIT_NOFILE, flooded with idle
connections from one address until it keeps the rest of its descriptors for other addresses
(or accept fails with EMFILE). The server must neither abort nor stop listening:
once the idle clients go, a normal client is served again."""

import os
import resource
import socket
import tempfile
import time

from harness import LOOPBACK, exchange, run, start

LIMIT = 64
IDLE = 150


def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def fetch(port, timeout):
    """The response to a plain GET, or None when nothing came within the time."""
    try:
        return exchange(port, b"GET /small.txt HTTP/1.1\r\nHost: t\r\n\r\n", timeout)
    except OSError:
        return None


def main(binary, results):
    folder = tempfile.mkdtemp(prefix="lf-exhaustion-")
    with open(os.path.join(folder, "small.txt"), "wb") as f:
        f.write(b"small")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, 4 * IDLE), hard))

    with start(binary, folder) as server:
        port, pid = server.port, server.process.pid
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (LIMIT, LIMIT))
        results.check("served before the flood", (fetch(port, 5) or b"").endswith(b"small"))
        base = descriptors(pid)

        idle = [socket.create_connection((LOOPBACK, port), timeout=5) for _ in range(IDLE)]
        time.sleep(1.5)  # the server takes what it can and meets EMFILE
        at_limit = descriptors(pid)
        print("[figures] descriptors: base %d, during the flood %d (limit %d)"
              % (base, at_limit, LIMIT))
        # An eighth of the limit, at least 16, is kept for addresses that hold no connection.
        results.check("the server ran into its limit", at_limit >= LIMIT - 16, str(at_limit))
        results.check("the server lives on while out of descriptors", server.process.poll() is None)

        for client in idle:
            client.close()
        started = time.monotonic()
        response = None
        while response is None and time.monotonic() - started < 10:
            response = fetch(port, 2)
            if response is None or not response.endswith(b"small"):
                response = None
                time.sleep(0.2)
        results.check("served again once the idle clients went", response is not None)
        print("[figures] served again %.0f ms after the idle clients closed"
              % ((time.monotonic() - started) * 1000))
        # Clients still queued behind the idle ones are taken and closed after the first answer.
        settled = time.monotonic() + 5
        while descriptors(pid) > base + 2 and time.monotonic() < settled:
            time.sleep(0.1)
        results.check("descriptors back to the base line", descriptors(pid) <= base + 2,
                      str(descriptors(pid)))
    errors = "\n".join(server.errors)
    results.check("no abort and a clean exit", server.returncode == 0, str(server.returncode))
    results.check("no message about accept", "after accept()" not in errors, errors)
    results.check("no sanitizer report", not server.sanitizer_reports(), errors)


if __name__ == "__main__":
    run(main)
