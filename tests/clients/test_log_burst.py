"""A burst of 1,000 connections from many clients at once: the log file gets one whole entry per
connection, none lost and none interleaved, and standard output one line per connection."""

import concurrent.futures
import os
import tempfile

from harness import exchange, run, start

CONNECTIONS = 1000
CLIENTS = 16


def fetch(port, number):
    request = "GET /page.txt?n=%d HTTP/1.1\r\nUser-Agent: burst-%d\r\n\r\n" % (number, number)
    return exchange(port, request.encode(), timeout=30)


def main(binary, results):
    folder = tempfile.mkdtemp(prefix="lf-burst-")
    with open(os.path.join(folder, "page.txt"), "w") as f:
        f.write("burst")
    log = os.path.join(tempfile.mkdtemp(), "burst.log")
    with start(binary, folder, "--log", log) as server:
        with concurrent.futures.ThreadPoolExecutor(CLIENTS) as pool:
            answers = list(pool.map(lambda n: fetch(server.port, n), range(CONNECTIONS)))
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
    lines = [line for line in server.lines if "burst-" in line]
    results.check("standard output has one whole line per connection",
                  len(lines) == CONNECTIONS and all(line.count("burst-") == 1 for line in lines),
                  "%d lines" % len(lines))
    results.check("no sanitizer reports", not server.sanitizer_reports(),
                  repr(server.sanitizer_reports()[:3]))


if __name__ == "__main__":
    run(main)
