"""Receiving files: a 1 GiB PUT over loopback against dd writing the same bytes to the same
folder (with its flush, as the server flushes before the rename), the server's RSS above idle
while it receives, and the thread count while 200 senders trickle their bodies.

Environment: LF_BINARY (default build-bench/lanternfield-headless)."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "clients"))
from harness import in_private_network  # noqa: E402

GIB = 1024 * 1024 * 1024
BLOCK = 1024 * 1024
TRICKLERS = 200


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def status_value(pid, key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def start(binary, work, served, inbox):
    os.makedirs(os.path.join(work, "lf"))
    link = os.path.join(work, "lf", "lanternfield-headless")
    os.symlink(os.path.realpath(binary), link)
    port = free_port()
    process = subprocess.Popen([link, "--folder", served, "--port", str(port), "--interface",
                                "127.0.0.1", "--receive", inbox],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config")))
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return process, port
        except OSError:
            time.sleep(0.05)
    process.kill()
    raise RuntimeError("the server did not start")


def put_gib(port):
    block = os.urandom(BLOCK)
    with socket.create_connection(("127.0.0.1", port)) as client:
        client.sendall(b"PUT /big.bin HTTP/1.1\r\nContent-Length: %d\r\n\r\n" % GIB)
        for _ in range(GIB // BLOCK):
            client.sendall(block)
        answer = b""
        while part := client.recv(65536):
            answer += part
    return answer


def measure_put(process, port, inbox):
    idle = status_value(process.pid, "VmRSS")
    peak = [idle]
    done = threading.Event()

    def sample():
        while not done.wait(0.05):
            peak[0] = max(peak[0], status_value(process.pid, "VmRSS"))

    sampler = threading.Thread(target=sample)
    sampler.start()
    started = time.perf_counter()
    answer = put_gib(port)
    put_seconds = time.perf_counter() - started
    done.set()
    sampler.join()
    if not answer.startswith(b"HTTP/1.1 201"):
        raise RuntimeError("the PUT was answered %r" % answer[:80])
    os.remove(os.path.join(inbox, "big.bin"))

    started = time.perf_counter()
    subprocess.run(["dd", "if=/dev/zero", "of=" + os.path.join(inbox, "dd.bin"), "bs=1M",
                    "count=1024", "conv=fsync", "status=none"], check=True)
    dd_seconds = time.perf_counter() - started
    os.remove(os.path.join(inbox, "dd.bin"))
    ratio = dd_seconds / put_seconds
    print(f"1 GiB PUT: {put_seconds:.2f} s ({GIB / put_seconds / 2**20:.0f} MiB/s); dd: "
          f"{dd_seconds:.2f} s; upload/dd throughput ratio {ratio:.2f} (target >= 0.8)")
    print(f"RSS idle {idle} KiB, peak while receiving {peak[0]} KiB: "
          f"{(peak[0] - idle) / 1024:.1f} MiB above idle (target < 16)")


def measure_tricklers(process, port):
    before = status_value(process.pid, "Threads")
    senders = []
    for i in range(TRICKLERS):
        # One address may hold 128 connections: the senders come from two.
        sender = socket.create_connection(("127.0.0.1", port),
                                          source_address=("127.0.0.%d" % (1 + i % 2), 0))
        sender.sendall(b"PUT /trickle%d HTTP/1.1\r\nContent-Length: 100\r\n\r\n" % i)
        senders.append(sender)
    peak = before
    for _ in range(2):  # a byte each, every 10 s
        for sender in senders:
            sender.sendall(b"x")
        for _ in range(100):
            peak = max(peak, status_value(process.pid, "Threads"))
            time.sleep(0.1)
    for sender in senders:
        sender.close()
    print(f"{TRICKLERS} trickling senders: threads {before} before, at most {peak} while they "
          f"trickle")


def main():
    binary = os.environ.get("LF_BINARY", "build-bench/lanternfield-headless")
    help_text = subprocess.run([binary, "--help"], capture_output=True, text=True).stdout
    if "--receive" not in help_text:
        print("receive bench skipped: this build has no --receive")
        return
    if not in_private_network():
        print("receive bench skipped: no network namespace of our own for a second loopback "
              "address's name look-up")
        return
    work = tempfile.mkdtemp(prefix="lf-receive-bench-")
    served = os.path.join(work, "served")
    inbox = os.path.join(work, "inbox")
    os.makedirs(served)
    os.makedirs(inbox)
    process, port = start(binary, work, served, inbox)
    try:
        print("\nreceiving files")
        measure_put(process, port, inbox)
        measure_tricklers(process, port)
    finally:
        process.terminate()
        process.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
