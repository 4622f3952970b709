"""One client address cannot take the others' service: under a limit of 512 descriptors, one
address opens 700 downloads that it never reads, then several addresses together open more than
the limit allows; a client from another address is still served within seconds, and a lone
client that reads slowly is never cut off. SIGTERM still ends the program at once."""

import os
import resource
import signal
import socket
import sys
import tempfile
import time

from harness import LOOPBACK, exchange, in_private_network, run, start

LIMIT = 512
FLOOD = 700
BIG = 256 * 1024 * 1024  # sparse: no disk is used


def connect_from(source, port):
    client = socket.socket()
    client.settimeout(5)
    client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    client.bind((source, 0))
    client.connect((LOOPBACK, port))
    return client


def stalled_downloads(source, port, count):
    """Downloads of the big file that never read a byte; those the server refuses are closed."""
    clients = []
    for _ in range(count):
        try:
            client = connect_from(source, port)
            client.sendall(b"GET /big.bin HTTP/1.1\r\nHost: t\r\n\r\n")
            clients.append(client)
        except OSError:
            pass
    return clients


def served_within(source, port, seconds):
    """Milliseconds until a small file came whole to a client from source, or None."""
    started = time.monotonic()
    try:
        with connect_from(source, port) as client:
            client.settimeout(seconds)
            client.sendall(b"GET /small.txt HTTP/1.1\r\nHost: t\r\n\r\n")
            received = b""
            while True:
                part = client.recv(65536)
                if not part:
                    break
                received += part
    except OSError:
        return None
    took = (time.monotonic() - started) * 1000
    return took if received.endswith(b"\r\n\r\nsmall") and took < seconds * 1000 else None


def close_all(clients):
    for client in clients:
        client.close()


def main(binary, results):
    folder = tempfile.mkdtemp(prefix="lf-share-")
    with open(os.path.join(folder, "small.txt"), "wb") as f:
        f.write(b"small")
    with open(os.path.join(folder, "big.bin"), "wb") as f:
        f.truncate(BIG)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, 4 * FLOOD), hard))

    with start(binary, folder) as server:
        port, pid = server.port, server.process.pid
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (LIMIT, LIMIT))

        def one_address_floods():
            flood = stalled_downloads("127.0.0.1", port, FLOOD)
            time.sleep(1)
            took = served_within("127.0.0.2", port, 3)
            print("[figures] 127.0.0.1 holds %d stalled downloads (%d descriptors in the server):"
                  " 127.0.0.2 served in %s ms" % (FLOOD, len(os.listdir("/proc/%d/fd" % pid)),
                                                 "%.0f" % took if took else "more than 3000"))
            results.check("another address served while one holds 700 downloads",
                          took is not None)
            close_all(flood)

        def several_addresses_flood():
            flood = []
            for host in range(10, 18):
                flood += stalled_downloads("127.0.0.%d" % host, port, 90)
            took = served_within("127.0.0.99", port, 3)
            print("[figures] 8 addresses hold %d connections (%d descriptors in the server):"
                  " 127.0.0.99 served in %s ms"
                  % (len(flood), len(os.listdir("/proc/%d/fd" % pid)),
                     "%.0f" % took if took else "more than 3000"))
            results.check("a new address served while descriptors run short", took is not None)

            # 127.0.0.12 holds one already: more come in only in place of connections of the
            # largest holder that have made no progress for 5 s.
            time.sleep(6)
            more = stalled_downloads("127.0.0.12", port, 5)
            answered = 0
            for client in more:
                try:
                    answered += client.recv(64).startswith(b"HTTP/1.1 200 OK")
                except OSError:
                    pass
            results.check("stalled connections give way to an address that holds fewer",
                          answered == 5, "%d of 5 answered" % answered)
            close_all(flood + more)

        def lone_slow_reader_stays():
            with connect_from("127.0.0.3", port) as reader:
                reader.sendall(b"GET /big.bin HTTP/1.1\r\nHost: t\r\n\r\n")
                got = 0
                deadline = time.monotonic() + 8
                while time.monotonic() < deadline:
                    part = reader.recv(4096)
                    if not part:
                        break
                    got += len(part)
                    time.sleep(0.2)
                results.check("a lone slow reader is never cut off",
                              time.monotonic() >= deadline, "%d bytes, then closed" % got)

        results.case(one_address_floods, seconds=60)
        results.case(several_addresses_flood, seconds=60)
        results.case(lone_slow_reader_stays, seconds=30)
        results.check("the server lives on", server.process.poll() is None)

        flood = stalled_downloads("127.0.0.1", port, 200)
        asked = time.monotonic()
        server.process.send_signal(signal.SIGTERM)
        try:
            server.process.wait(timeout=10)
        except Exception:
            pass
        took = time.monotonic() - asked
        print("[figures] SIGTERM with stalled downloads: ended in %.0f ms" % (took * 1000))
        # It took 6 s and more when work for gone clients piled up; 2 s leaves room for a busy
        # machine.
        results.check("SIGTERM ends it at once", took < 2.0, "%.1f s" % took)
        close_all(flood)
    errors = "\n".join(server.errors)
    results.check("no sanitizer report", not server.sanitizer_reports(), errors)


if __name__ == "__main__":
    if not in_private_network():
        print("skipped: no network namespace of our own to keep name look-ups on this machine")
        sys.exit(0)
    run(main)
