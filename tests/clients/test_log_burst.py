"""A burst of 1,000 connections from many clients at once: the log file gets one whole entry per
connection, none lost and none interleaved, and standard output one line per connection."""

import concurrent.futures
import os
import socket
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Results, headless_drained  # noqa: E402

CONNECTIONS = 1000
CLIENTS = 16


def fetch(port, number):
    with socket.create_connection(("127.0.0.1", port), timeout=30) as client:
        client.sendall(("GET /page.txt?n=%d HTTP/1.1\r\nUser-Agent: burst-%d\r\n\r\n"
                        % (number, number)).encode())
        received = b""
        while True:
            chunk = client.recv(65536)
            if not chunk:
                return received
            received += chunk


def main(binary):
    results = Results()
    folder = tempfile.mkdtemp(prefix="lf-burst-")
    with open(os.path.join(folder, "page.txt"), "w") as f:
        f.write("burst")
    log = os.path.join(tempfile.mkdtemp(), "burst.log")
    with headless_drained(binary, folder, "--log", log) as (base, output):
        port = int(base.rsplit(":", 1)[1])
        with concurrent.futures.ThreadPoolExecutor(CLIENTS) as pool:
            answers = list(pool.map(lambda n: fetch(port, n), range(CONNECTIONS)))
    results.check("every client got the file",
                  all(answer.endswith(b"\r\n\r\nburst") for answer in answers))

    with open(log, "rb") as f:
        entries = f.read().decode().split("\r\n")[1:]
    agents = sorted(int(entry.split("burst-")[1].split()[0]) for entry in entries
                    if "burst-" in entry)
    results.check("the log has one entry per connection", agents == list(range(CONNECTIONS)),
                  "%d entries" % len(agents))
    results.check("every entry is whole",
                  all(entry.count("burst-") == 1 and "200 OK" in entry
                      for entry in entries if "burst-" in entry))
    lines = [line for line in output.lines if "burst-" in line]
    results.check("standard output has one whole line per connection",
                  len(lines) == CONNECTIONS and all(line.count("burst-") == 1 for line in lines),
                  "%d lines" % len(lines))
    results.check("no sanitizer reports", not output.sanitizer_reports(),
                  repr(output.sanitizer_reports()[:3]))
    results.finish()


if __name__ == "__main__":
    main(sys.argv[1])
