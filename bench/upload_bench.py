#!/usr/bin/env python3
"""Receiving files: a large PUT over loopback against dd writing the same bytes into the same
folder, in turns in the same run, with the server's memory during it; then many senders that
trickle a byte every few seconds, with the server's thread count while they do.

Environment: LF_BINARY (default build-bench/lanternfield-headless), ROUNDS (3), UPLOAD_MIB
(1024), TRICKLERS (200), TRICKLE_SECONDS (30). Prints figures; never fails on a time.
"""

import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from bench import free_port, wait_for_port

ROUNDS = int(os.environ.get("ROUNDS", "3"))
UPLOAD_MIB = int(os.environ.get("UPLOAD_MIB", "1024"))
TRICKLERS = int(os.environ.get("TRICKLERS", "200"))
TRICKLE_SECONDS = int(os.environ.get("TRICKLE_SECONDS", "30"))


def status_value(pid, key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def empty(folder):
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))


def dd_seconds(source, inbox):
    start = time.perf_counter()
    subprocess.run(["dd", f"if={source}", f"of={os.path.join(inbox, 'dd.bin')}", "bs=1M",
                    "conv=fsync"], check=True, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def put_seconds(port, source, pid):
    """One PUT of the file; the seconds it took and the server's highest RSS meanwhile (KiB)."""
    size = os.path.getsize(source)
    highest = [status_value(pid, "VmRSS")]
    done = threading.Event()

    def watch():
        while not done.wait(0.05):
            highest[0] = max(highest[0], status_value(pid, "VmRSS"))

    watcher = threading.Thread(target=watch)
    watcher.start()
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port)) as client, open(source, "rb") as body:
        client.sendall(f"PUT /upload.bin HTTP/1.1\r\nHost: x\r\nContent-Length: {size}\r\n"
                       f"Connection: close\r\n\r\n".encode())
        client.sendfile(body)
        answer = b""
        while chunk := client.recv(4096):
            answer += chunk
    seconds = time.perf_counter() - start
    done.set()
    watcher.join()
    if not answer.startswith(b"HTTP/1.1 201"):
        print(f"  the upload was answered {answer[:40]!r}", file=sys.stderr)
    return seconds, highest[0]


def measure_upload(port, pid, work, inbox):
    source = os.path.join(work, "source.bin")
    chunk = os.urandom(1 << 20)
    with open(source, "wb") as out:
        for _ in range(UPLOAD_MIB):
            out.write(chunk)
    subprocess.run(["cat", source], stdout=subprocess.DEVNULL)
    idle = status_value(pid, "VmRSS")
    ours, dd, peaks = [], [], []
    for round_number in range(ROUNDS):
        for turn in (["dd", "put"] if round_number % 2 == 0 else ["put", "dd"]):
            if turn == "dd":
                dd.append(dd_seconds(source, inbox))
            else:
                seconds, peak = put_seconds(port, source, pid)
                ours.append(seconds)
                peaks.append(peak)
            empty(inbox)
    mb = UPLOAD_MIB * (1 << 20) / 1e6
    rate, dd_rate = mb / statistics.median(ours), mb / statistics.median(dd)
    ratio = rate / dd_rate
    above = (max(peaks) - idle) / 1024
    print(f"{UPLOAD_MIB} MiB PUT over loopback: {rate:,.0f} MB/s; dd (fsync) into the same folder"
          f" {dd_rate:,.0f} MB/s; ratio {ratio:.2f} (target >= 0.8 "
          f"{'met' if ratio >= 0.8 else 'NOT met'}); rounds ours "
          f"{' '.join(f'{mb / s:,.0f}' for s in ours)}, dd {' '.join(f'{mb / s:,.0f}' for s in dd)}")
    print(f"  server RSS: idle {idle / 1024:.1f} MiB, highest during the uploads {above:+.1f} MiB "
          f"(target < 16 MiB above idle {'met' if above < 16 else 'NOT met'})", flush=True)


def measure_tricklers(port, pid):
    before = status_value(pid, "Threads")
    senders = []
    for number in range(TRICKLERS):
        # Each client address may hold only so many connections: a hundred per address.
        source = f"127.0.0.{2 + number // 100}"
        sender = socket.create_connection(("127.0.0.1", port), source_address=(source, 0))
        sender.sendall(b"PUT /trickle.bin HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n")
        senders.append(sender)
    highest = before
    for second in range(TRICKLE_SECONDS):
        if second % 10 == 0:
            for sender in senders:
                sender.sendall(b"x")
        highest = max(highest, status_value(pid, "Threads"))
        time.sleep(1)
    for sender in senders:
        sender.close()
    print(f"{TRICKLERS} senders trickling a byte every 10 s for {TRICKLE_SECONDS} s: server "
          f"threads {before} before, at most {highest} meanwhile (+{highest - before} for "
          f"{TRICKLERS} senders; a thread per sender would be +{TRICKLERS})", flush=True)


def main():
    binary = os.environ.get("LF_BINARY", "build-bench/lanternfield-headless")
    work = tempfile.mkdtemp(prefix="lf-upload-bench-")
    inbox, www = os.path.join(work, "inbox"), os.path.join(work, "www")
    os.mkdir(inbox)
    os.mkdir(www)
    # The settings file lives beside the executable: a private link keeps it out of the tree.
    link = os.path.join(work, "lanternfield-headless")
    os.symlink(os.path.realpath(binary), link)
    port = free_port()
    server = subprocess.Popen([link, "--folder", www, "--receive", inbox, "--port", str(port),
                               "--interface", "127.0.0.1"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    try:
        wait_for_port(port)
        print(f"\nreceiving files, load {os.getloadavg()[0]:.1f}; {ROUNDS} rounds", flush=True)
        measure_upload(port, server.pid, work, inbox)
        measure_tricklers(port, server.pid)
    finally:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
