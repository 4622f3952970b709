#!/usr/bin/env python3
"""HTTPS figures: lanternfield-headless over TLS (--cert/--key) beside nginx with the same
certificate (kernel TLS asked for where nginx takes it), and beside its own plain HTTP, on
127.0.0.1: a 4 KiB file with a new connection (and so a full handshake) per request at c=16 and
c=64, and one BIG_MIB download. Prints the medians over ROUNDS and says whether this kernel
offers kernel TLS.

Environment: LF_BINARY (default build-bench/lanternfield-headless), ROUNDS (3), DURATION (wrk
seconds per run, 4), BIG_MIB (1024).
"""

import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROUNDS = int(os.environ.get("ROUNDS", "3"))
DURATION = int(os.environ.get("DURATION", "4"))
BIG_MIB = int(os.environ.get("BIG_MIB", "1024"))
OURS, NGINX, PLAIN = "ours https", "nginx https", "ours http"


def kernel_tls():
    try:
        with open("/proc/sys/net/ipv4/tcp_available_ulp") as ulps:
            return "tls" in ulps.read().split()
    except OSError:
        return False


def start_ours(binary, work, folder, flags):
    """lanternfield-headless in a private folder and config home, so that no settings file or
    certificate of the user's is read; its per-connection lines are dropped."""
    private = tempfile.mkdtemp(prefix="lf-", dir=work)
    program = os.path.join(private, "lanternfield-headless")
    try:
        os.link(binary, program)
    except OSError:
        shutil.copy2(binary, program)
    port = free_port()
    process = subprocess.Popen(
        [program, "--folder", folder, "--port", str(port), "--interface", "127.0.0.1", *flags],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        env=dict(os.environ, XDG_CONFIG_HOME=os.path.join(private, "config")))
    wait_for_port(port, process, binary)
    return process, port


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, process, name):
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            if process.poll() is not None:
                break
            time.sleep(0.05)
    process.kill()
    sys.exit(f"{name} did not start on port {port}")


def start_nginx(work, folder, certificate, key):
    port = free_port()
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
    server {{
        listen 127.0.0.1:{port} ssl;
        ssl_certificate {certificate};
        ssl_certificate_key {key};
        ssl_protocols TLSv1.2 TLSv1.3;
        ssl_conf_command Options KTLS;
        root {folder};
    }}
}}
""")
    process = subprocess.Popen(["nginx", "-p", prefix, "-c", os.path.join(prefix, "nginx.conf")])
    wait_for_port(port, process, "nginx")
    return process, port


def wrk(url, concurrency):
    """Requests per second with a new connection per request."""
    out = subprocess.run(["wrk", "-t", "2", "-c", str(concurrency), "-d", f"{DURATION}s", "-H",
                          "Connection: close", url], capture_output=True, text=True).stdout
    rate = re.search(r"Requests/sec:\s+([\d.]+)", out)
    errors = re.findall(r"(Non-2xx or 3xx responses: \d+|Socket errors: .*)", out)
    if errors:
        print(f"  {url} c={concurrency}: {' '.join(errors)}", file=sys.stderr)
    return float(rate.group(1)) if rate else 0.0


def download(url, certificate):
    """MB/s of one whole download by curl, and the bytes it got."""
    out = subprocess.run(["curl", "-sS", "--cacert", certificate, "-o", "/dev/null", "-w",
                          "%{speed_download} %{size_download}", url],
                         capture_output=True, text=True).stdout.split()
    return (float(out[0]) / 1e6, int(out[1])) if len(out) == 2 else (0.0, 0)


def main():
    binary = os.environ.get("LF_BINARY", "build-bench/lanternfield-headless")
    for tool in ("wrk", "nginx", "curl", "openssl"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed")
    work = tempfile.mkdtemp(prefix="lf-https-bench-")
    os.chmod(work, 0o755)
    folder = os.path.join(work, "www")
    os.makedirs(folder)
    with open(os.path.join(folder, "file4k.bin"), "wb") as small:
        small.write(os.urandom(4096))
    with open(os.path.join(folder, "big.bin"), "wb") as big:
        chunk = os.urandom(1 << 20)
        for _ in range(BIG_MIB):
            big.write(chunk)
    certificate, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-keyout", key, "-out", certificate,
                    "-days", "30", "-subj", "/CN=localhost", "-addext",
                    "subjectAltName=DNS:localhost,IP:127.0.0.1"], check=True,
                   capture_output=True)
    servers = {}
    try:
        servers[OURS], ours_port = start_ours(binary, work, folder,
                                             ["--cert", certificate, "--key", key])
        servers[PLAIN], plain_port = start_ours(binary, work, folder, [])
        servers[NGINX], nginx_port = start_nginx(work, folder, certificate, key)
        base = {OURS: f"https://127.0.0.1:{ours_port}", NGINX: f"https://127.0.0.1:{nginx_port}",
                PLAIN: f"http://127.0.0.1:{plain_port}"}
        rows = []
        for concurrency in (16, 64):
            samples = {name: [] for name in base}
            for round_number in range(ROUNDS):
                order = list(base) if round_number % 2 == 0 else list(reversed(base))
                for name in order:
                    samples[name].append(wrk(base[name] + "/file4k.bin", concurrency))
            rows.append((f"4 KiB file, close, c={concurrency}", "req/s", samples))
        samples = {name: [] for name in base}
        for round_number in range(ROUNDS):
            for name in base:
                rate, total = download(base[name] + "/big.bin", certificate)
                if total < BIG_MIB << 20:
                    print(f"  {name}: the download ended after {total} bytes", file=sys.stderr)
                samples[name].append(rate)
        rows.append((f"{BIG_MIB} MiB download", "MB/s", samples))
        print(f"kernel TLS offered by this kernel: {'yes' if kernel_tls() else 'no'}")
        print(f"{'':34}{OURS:>12}{NGINX:>12}{PLAIN:>12}{'https/nginx':>13}{'https/http':>12}")
        for label, unit, samples in rows:
            median = {name: statistics.median(values) for name, values in samples.items()}
            vs_nginx = median[OURS] / median[NGINX] if median[NGINX] else 0
            vs_plain = median[OURS] / median[PLAIN] if median[PLAIN] else 0
            print(f"{label + ' (' + unit + ')':34}{median[OURS]:12.0f}{median[NGINX]:12.0f}"
                  f"{median[PLAIN]:12.0f}{vs_nginx:13.2f}{vs_plain:12.2f}")
    finally:
        for process in servers.values():
            process.terminate()
            process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
