#!/usr/bin/env python3
"""Benchmarks lanternfield-headless beside nginx and Python's http.server, all three serving the
same folder on loopback in the same run, and prints one table of medians and ratios.

Ours and the peers are measured in turns, round after round, so that load from elsewhere on the
machine hits all of them alike; the spread column shows how far the rounds scattered. The CPU
time the servers used per request (from /proc, their ended threads included) shifts far less
with that load than the rates do. Prints figures; never fails on a time.

A floor server of our own (lf-floor-server: accept, read, a fixed 4 KiB from memory, close, with
as many threads as ours has reception threads) is measured beside them for small files: what a
request costs at the least, and ours divided by that.

The desktop program, when built, runs beside them under Xvfb with its window shown and every
row kept; it is measured against the headless program in the same rounds, and its idle CPU and
memory per kept row are printed too, then the connection log's own figures (lf-list-bench).

Environment: LF_BINARY (default build-bench/lanternfield-headless), LF_DESKTOP (the desktop
program; empty leaves it out), LF_BENCH_TOOLS (folder of lf-bench-settings and lf-list-bench),
ROUNDS (3), DURATION (wrk seconds per run, 4), BIG_MIB (size of the large file, 1024), FILES
(listing entries, 10000; the archived folder holds BIG_MIB in 4 files), LISTING_RUNS (fetches per server and round, 7), IDLE_SECONDS (10),
DESKTOP_ONLY (set: stop after the desktop program's figures).
"""

import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROUNDS = int(os.environ.get("ROUNDS", "3"))
DURATION = int(os.environ.get("DURATION", "4"))
BIG_MIB = int(os.environ.get("BIG_MIB", "1024"))
FILES = int(os.environ.get("FILES", "10000"))
LISTING_RUNS = int(os.environ.get("LISTING_RUNS", "7"))
IDLE_SECONDS = int(os.environ.get("IDLE_SECONDS", "10"))
OURS, NGINX, PYTHON, DESKTOP, FLOOR = "lanternfield", "nginx", "python", "desktop", "floor"
ARCHIVED = "lanternfield --zip"
ARCHIVE_PARTS = 4


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port):
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.05)
    sys.exit("nothing listens on port %d" % port)


class Peers:
    """The three servers over one folder; each is reached by name -> port."""

    def __init__(self, work, folder, binary, tools):
        self.processes = []
        self.ports = {}
        self.ours = self.start_lanternfield(work, folder, binary)
        self.nginx = self.start_nginx(work, folder)
        self.start_python(folder)
        self.floor = self.start_floor(tools)

    def start_floor(self, tools):
        floor = os.path.join(tools, "lf-floor-server") if tools else ""
        if not os.path.exists(floor):
            return None
        self.ports[FLOOR] = free_port()
        threads = min(max(os.cpu_count() or 2, 2), 8)  # ours: one reception thread per core
        return self.start(FLOOR, [floor, str(self.ports[FLOOR]), str(threads)])

    def start(self, name, args, **kwargs):
        port = self.ports[name]
        process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   **kwargs)
        self.processes.append(process)
        wait_for_port(port)
        return process

    def start_lanternfield(self, work, folder, binary, name=OURS, flags=()):
        # The settings file lives beside the executable: a private link keeps it out of the tree.
        private = os.path.join(work, "lf-" + name.split()[-1].strip("-"))
        os.makedirs(private)
        link = os.path.join(private, "lanternfield-headless")
        os.symlink(os.path.realpath(binary), link)
        self.ports[name] = free_port()
        return self.start(name, [link, "--folder", folder, "--port", str(self.ports[name]),
                                 "--interface", "127.0.0.1", *flags])

    def start_nginx(self, work, folder):
        self.ports[NGINX] = free_port()
        prefix = os.path.join(work, "nginx")
        os.makedirs(os.path.join(prefix, "logs"))
        with open(os.path.join(prefix, "nginx.conf"), "w") as conf:
            conf.write(f"""worker_processes {os.cpu_count()};
pid {prefix}/nginx.pid;
error_log {prefix}/logs/error.log;
daemon off;
events {{ worker_connections 4096; }}
http {{
    access_log off;
    sendfile on;
    include /etc/nginx/mime.types;
    server {{ listen 127.0.0.1:{self.ports[NGINX]}; root {folder}; autoindex on; }}
}}
""")
        return self.start(NGINX, ["nginx", "-p", prefix, "-c", os.path.join(prefix, "nginx.conf")])

    def start_python(self, folder):
        self.ports[PYTHON] = free_port()
        self.python = self.start(PYTHON, [sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                            str(self.ports[PYTHON])], cwd=folder)

    def pids(self, name):
        """The processes that do the serving: nginx's workers, or the one process."""
        if name == NGINX:
            children = subprocess.run(["pgrep", "-P", str(self.nginx.pid)], capture_output=True,
                                      text=True).stdout.split()
            return [int(pid) for pid in children]
        if name == DESKTOP:
            return [self.desktop.pid]
        if name == FLOOR:
            return [self.floor.pid]
        return [self.ours.pid if name == OURS else self.python.pid]

    def cpu_seconds(self, name):
        """User and system time the serving processes have used, their ended threads included."""
        total = 0
        for pid in self.pids(name):
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        return total / os.sysconf("SC_CLK_TCK")

    def start_desktop(self, work, folder, desktop, tools):
        """The desktop program on its own Xvfb display, serving at once with rows kept."""
        display = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                                    "-nolisten", "tcp"], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        self.processes.append(display)
        number = display.stdout.readline().strip()
        # The settings file sits beside the executable itself, so it gets a copy of its own.
        os.makedirs(os.path.join(work, "desktop"))
        binary = os.path.join(work, "desktop", "lanternfield")
        shutil.copy(desktop, binary)
        self.ports[DESKTOP] = free_port()
        subprocess.run([os.path.join(tools, "lf-bench-settings"), binary + ".LFS", folder,
                        str(self.ports[DESKTOP])], check=True)
        environment = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb",
                           XDG_RUNTIME_DIR=os.path.join(work, "desktop"))
        self.desktop = self.start(DESKTOP, [binary, "-noinstall", "-auto_start"],
                                  env=environment)
        return self.desktop

    def stop(self):
        for process in self.processes:
            process.send_signal(signal.SIGTERM)
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()


def wrk(port, path, concurrency):
    """Requests per second with a new connection per request, and the errors wrk saw."""
    threads = 1 if concurrency < 2 else 2
    out = subprocess.run(["wrk", "-t", str(threads), "-c", str(concurrency), "-d",
                          f"{DURATION}s", "-H", "Connection: close",
                          f"http://127.0.0.1:{port}{path}"],
                         capture_output=True, text=True).stdout
    rate = re.search(r"Requests/sec:\s+([\d.]+)", out)
    total = re.search(r"(\d+) requests in", out)
    errors = re.findall(r"(Non-2xx or 3xx responses: \d+|Socket errors: .*)", out)
    return (float(rate.group(1)) if rate else 0.0, int(total.group(1)) if total else 0, errors)


def context_switches_per_request(peers, name, concurrency):
    """perf stat on the serving processes during one wrk run; None without a usable perf."""
    if shutil.which("perf") is None:
        return None
    pids = ",".join(str(pid) for pid in peers.pids(name))
    with tempfile.NamedTemporaryFile("r", suffix=".perf") as output:
        stat = subprocess.Popen(["perf", "stat", "-x,", "-e", "context-switches", "-p", pids,
                                 "-o", output.name], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(0.2)
        _, requests, _ = wrk(peers.ports[name], "/file4k.bin", concurrency)
        stat.send_signal(signal.SIGINT)
        stat.wait()
        match = re.search(r"^([\d.]+),,context-switches", output.read(), re.M)
    if not match or requests == 0:
        return None
    return float(match.group(1)) / requests


def download(port, path):
    """Bytes per second of one whole download, read as fast as the socket gives."""
    with socket.create_connection(("127.0.0.1", port)) as client:
        start = time.perf_counter()
        client.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode())
        total = 0
        buffer = bytearray(1 << 20)
        while True:
            count = client.recv_into(buffer)
            if count == 0:
                break
            total += count
        return total / (time.perf_counter() - start), total


def fetch_time(port, path):
    start = time.perf_counter()
    download(port, path)
    return time.perf_counter() - start


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def measure_desktop_idle(peers):
    """Share of one core the desktop program uses with its window shown and no clients."""
    time.sleep(2)  # let start-up settle
    before = peers.cpu_seconds(DESKTOP)
    time.sleep(IDLE_SECONDS)
    used = peers.cpu_seconds(DESKTOP) - before
    print(f"desktop program idle, window shown: {used * 100 / IDLE_SECONDS:.2f} % of a core "
          f"over {IDLE_SECONDS} s (target < 0.5 %; /proc counts in 10 ms ticks)", flush=True)


def measure_desktop(peers):
    """The desktop program against the headless one, c16 and c64, in alternating turns."""
    print(f"\ndesktop (Xvfb, window shown, rows kept) against headless, same rounds, load "
          f"{os.getloadavg()[0]:.1f}")
    rss_before, rows = rss_kib(peers.desktop.pid), 0
    for concurrency in (16, 64):
        samples = {DESKTOP: [], OURS: []}
        for round_number in range(ROUNDS):
            order = [DESKTOP, OURS] if round_number % 2 == 0 else [OURS, DESKTOP]
            for name in order:
                rate, requests, errors = wrk(peers.ports[name], "/file4k.bin", concurrency)
                samples[name].append(rate)
                rows += requests if name == DESKTOP else 0
                if errors:
                    print(f"  {name} c={concurrency}: {' '.join(errors)}", file=sys.stderr)
        desktop, headless = (statistics.median(samples[name]) for name in (DESKTOP, OURS))
        ratio = desktop / headless if headless else 0.0
        print(f"  c={concurrency}: desktop {figure(desktop)} req/s, headless {figure(headless)} "
              f"req/s, ratio {ratio:.2f} (target >= 0.9 {'met' if ratio >= 0.9 else 'NOT met'});"
              f" rounds desktop {' '.join(figure(v) for v in samples[DESKTOP])}, headless "
              f"{' '.join(figure(v) for v in samples[OURS])}", flush=True)
    time.sleep(1)  # the last rows reach the view
    grown = (rss_kib(peers.desktop.pid) - rss_before) * 1024
    if rows:
        print(f"  desktop memory: {rows:,} rows kept, {grown / rows:,.0f} bytes per row "
              f"(RSS growth; target <= 400)", flush=True)


def measure_list(tools):
    """The connection log on its own: bytes per row, sort and clear times, UI lateness."""
    bench = os.path.join(tools, "lf-list-bench")
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print(f"\nconnection log (lf-list-bench, offscreen), load {os.getloadavg()[0]:.1f}")
    for arguments in (["load", "5"], ["rows", "100000"], ["rows", "500000"]):
        result = subprocess.run([bench] + arguments, capture_output=True, text=True,
                                env=environment)
        print(result.stdout, end="", flush=True)


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def make_folder(folder):
    with open(os.path.join(folder, "file4k.bin"), "wb") as small:
        small.write(os.urandom(4096))
    chunk = os.urandom(1 << 20)
    with open(os.path.join(folder, "big.bin"), "wb") as big:
        for _ in range(BIG_MIB):
            big.write(chunk)
    listing = os.path.join(folder, "listing")
    os.mkdir(listing)
    import random
    random.seed(10000)
    words = ["report", "Photo", "notes", "backup", "Invoice", "song", "draft", "data"]
    for i in range(FILES):
        name = (f"{random.choice(words)}-{random.randrange(10**6):06d}-{i:05d}."
                f"{random.choice(['txt', 'jpg', 'bin'])}")
        with open(os.path.join(listing, name), "wb") as entry:
            entry.write(b"x" * random.choice([0, 10, 100, 1000, random.randrange(5000)]))
    for i in range(FILES // 100):
        os.mkdir(os.path.join(listing, f"folder-{i:03d}"))
    # The same bytes as big.bin, in four files of a folder of their own.
    album = os.path.join(folder, "album")
    os.mkdir(album)
    for part in range(ARCHIVE_PARTS):
        with open(os.path.join(album, f"part-{part}.bin"), "wb") as file:
            for _ in range(BIG_MIB // ARCHIVE_PARTS):
                file.write(chunk)


def figure(value):
    return f"{value:,.0f}" if value >= 100 else f"{value:.3g}"


class Table:
    def __init__(self):
        self.rows = []

    def add(self, label, unit, samples, higher_is_better, target=None, python=True):
        """samples: name -> list of per-round figures."""
        medians = {name: statistics.median(values) for name, values in samples.items() if values}
        ours, nginx = medians.get(OURS), medians.get(NGINX)
        ratio = ours / nginx if ours and nginx else None
        spread = "  ".join(f"{name[:2]} {figure(min(v))}-{figure(max(v))}"
                           for name, v in samples.items() if name != PYTHON and v)
        floor = medians.get(FLOOR)
        if ours and floor:
            spread += f"  ours/floor {ours / floor:.2f}x"
        self.rows.append((label, unit, medians, ratio, higher_is_better, target, spread))

    def print(self):
        print()
        print(f"{'benchmark':<34}{'unit':<8}{OURS:>13}{NGINX:>11}{PYTHON:>11}{FLOOR:>9}"
              f"{'ours/nginx':>12}  {'target':<9}spread (min-max over rounds)")
        for label, unit, medians, ratio, higher, target, spread in self.rows:
            def cell(name):
                value = medians.get(name)
                return "-" if value is None else figure(value)
            verdict = ""
            if ratio is not None and target is not None:
                met = ratio >= target if higher else ratio <= target
                verdict = f"{'>=' if higher else '<='}{target:g} {'met' if met else 'NOT met'}"
            ratio_text = "-" if ratio is None else f"{ratio:.2f}x"
            print(f"{label:<34}{unit:<8}{cell(OURS):>13}{cell(NGINX):>11}{cell(PYTHON):>11}"
                  f"{cell(FLOOR):>9}{ratio_text:>12}  {verdict:<16}{spread}")


def measure_small_files(peers, table):
    for concurrency, target in ((1, None), (16, 1.0), (64, 1.0)):
        names = [OURS, NGINX] + ([PYTHON] if concurrency <= 16 else [])
        names += [FLOOR] if peers.floor else []
        samples = {name: [] for name in names}
        cpu = {name: [] for name in names}
        for round_number in range(ROUNDS):
            order = names if round_number % 2 == 0 else list(reversed(names))
            for name in order:
                before = peers.cpu_seconds(name)
                rate, requests, errors = wrk(peers.ports[name], "/file4k.bin", concurrency)
                samples[name].append(rate)
                if requests:
                    cpu[name].append((peers.cpu_seconds(name) - before) * 1e6 / requests)
                if errors:
                    print(f"  {name} c={concurrency}: {' '.join(errors)}", file=sys.stderr)
        table.add(f"4 KiB file, close, c={concurrency}", "req/s", samples, True, target)
        table.add(f"  server CPU per request, c={concurrency}", "us", cpu, False)


def measure_context_switches(peers, table):
    samples = {OURS: [], NGINX: []}
    for _ in range(ROUNDS):
        for name in (OURS, NGINX):
            value = context_switches_per_request(peers, name, 16)
            if value is not None:
                samples[name].append(value)
    if samples[OURS]:
        table.add("context switches per request c=16", "cs/req", samples, False)


def measure_download(peers, table):
    samples = {OURS: [], NGINX: [], PYTHON: []}
    for round_number in range(ROUNDS):
        order = [OURS, NGINX, PYTHON] if round_number % 2 == 0 else [NGINX, OURS, PYTHON]
        for name in order:
            rate, total = download(peers.ports[name], "/big.bin")
            if total < BIG_MIB << 20:
                print(f"  {name}: the download ended after {total} bytes", file=sys.stderr)
            samples[name].append(rate / 1e6)
    table.add(f"{BIG_MIB} MiB download", "MB/s", samples, True, 0.9)


def measure_archive(peers, work, folder, binary, table):
    """A folder downloaded as one .zip against the same bytes as one file, from the same server
    in the same rounds, and the server's memory while it makes the archive."""
    server = peers.start_lanternfield(work, folder, binary, ARCHIVED, ["--zip"])
    port = peers.ports[ARCHIVED]
    subprocess.run(["cat"] + [os.path.join(folder, "album", name)
                              for name in os.listdir(os.path.join(folder, "album"))],
                   stdout=subprocess.DEVNULL)
    rss_before = rss_kib(server.pid)
    peak = [rss_before]
    sampling = [True]

    def sample():
        while sampling[0]:
            peak[0] = max(peak[0], rss_kib(server.pid))
            time.sleep(0.02)

    samples = {"zip": [], "file": []}
    for round_number in range(ROUNDS):
        for kind in (["zip", "file"] if round_number % 2 == 0 else ["file", "zip"]):
            sampler = threading.Thread(target=sample)
            sampling[0] = kind == "zip"
            sampler.start()
            rate, total = download(port, "/album/?zip" if kind == "zip" else "/big.bin")
            sampling[0] = False
            sampler.join()
            if total < BIG_MIB << 20:
                print(f"  {kind}: the download ended after {total} bytes", file=sys.stderr)
            samples[kind].append(rate / 1e6)
    archive, whole = (statistics.median(samples[kind]) for kind in ("zip", "file"))
    ratio = archive / whole if whole else 0.0
    table.add(f"{ARCHIVE_PARTS} x {BIG_MIB // ARCHIVE_PARTS} MiB folder as .zip", "MB/s",
              {OURS: samples["zip"]}, True)
    table.add(f"  the same bytes as one file", "MB/s", {OURS: samples["file"]}, True)
    table.rows.append(("  .zip / one file", "ratio", {OURS: ratio}, None, True, None,
                       f"target >= 0.8 {'met' if ratio >= 0.8 else 'NOT met'}"))
    table.rows.append(("  server RSS while zipping", "MiB", {OURS: peak[0] / 1024}, None, False,
                       None, f"{(peak[0] - rss_before) / 1024:.1f} MiB above idle"))


def measure_listing(peers, table):
    # nginx and http.server ignore the query; both always sort by name.
    for label, path, target in ((f"listing {FILES}, unsorted", "/listing/", 1.0),
                                (f"listing {FILES}, by name ?N=A", "/listing/?N=A", 1.5)):
        samples = {OURS: [], NGINX: [], PYTHON: []}
        cpu = {OURS: [], NGINX: [], PYTHON: []}
        for name in samples:
            fetch_time(peers.ports[name], path if name == OURS else "/listing/")  # warm up
        for round_number in range(ROUNDS):
            for name in ([OURS, NGINX, PYTHON] if round_number % 2 == 0
                         else [NGINX, OURS, PYTHON]):
                peer_path = path if name == OURS else "/listing/"
                before = peers.cpu_seconds(name)
                times = [fetch_time(peers.ports[name], peer_path) for _ in range(LISTING_RUNS)]
                cpu[name].append((peers.cpu_seconds(name) - before) * 1000 / LISTING_RUNS)
                samples[name].append(statistics.median(times) * 1000)
        table.add(label, "ms", samples, False, target)
        table.add("  server CPU per listing", "ms", cpu, False, target)
    sized = [statistics.median(fetch_time(peers.ports[OURS], "/listing/?S=A")
                               for _ in range(LISTING_RUNS)) * 1000 for _ in range(ROUNDS)]
    table.add(f"listing {FILES}, by size ?S=A", "ms", {OURS: sized}, False)


def main():
    binary = os.environ.get("LF_BINARY", "build-bench/lanternfield-headless")
    desktop = os.environ.get("LF_DESKTOP", "")
    tools = os.environ.get("LF_BENCH_TOOLS", "")
    work = tempfile.mkdtemp(prefix="lf-bench-")
    os.chmod(work, 0o755)  # nginx workers run as another user
    folder = os.path.join(work, "www")
    os.mkdir(folder)
    peers = None
    try:
        make_folder(folder)
        subprocess.run(["cat", os.path.join(folder, "big.bin")], stdout=subprocess.DEVNULL)
        peers = Peers(work, folder, binary, tools)
        print(f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}; {ROUNDS} rounds, wrk "
              f"{DURATION}s per run, ours and the peers in turns", flush=True)
        if desktop and tools:
            peers.start_desktop(work, folder, desktop, tools)
            measure_desktop_idle(peers)
            measure_desktop(peers)
            measure_list(tools)
            if os.environ.get("DESKTOP_ONLY"):
                return
        table = Table()
        measure_small_files(peers, table)
        rss = peak_rss_mib(peers.ours.pid)
        measure_context_switches(peers, table)
        measure_download(peers, table)
        measure_listing(peers, table)
        measure_archive(peers, work, folder, binary, table)
        table.rows.append(("peak RSS of ours after c=64", "MiB", {OURS: rss}, None, False,
                           None, f"target <= 16 MiB {'met' if rss <= 16 else 'NOT met'}"))
        table.print()
        print(f"load at the end {os.getloadavg()[0]:.1f}")
    finally:
        if peers:
            peers.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
