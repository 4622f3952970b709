"""With --ranges, curl -C - and wget -c resume a download cut in the middle and end with every
byte of the file; the log shows the resumed request as "206 Partial Content"."""

import os
import subprocess
import tempfile

from harness import run, start


def main(binary, results):
    with tempfile.TemporaryDirectory() as folder:
        served = os.path.join(folder, "www")
        os.mkdir(served)
        data = os.urandom(3 << 20)
        with open(os.path.join(served, "big.zip"), "wb") as file:
            file.write(data)
        with start(binary, served, "--ranges") as server:
            url = server.base + "/big.zip"
            for client in ("curl", "wget"):
                target = os.path.join(folder, client, "big.zip")
                os.makedirs(os.path.dirname(target))
                # What a download cut in the middle leaves: the file's first part.
                with open(target, "wb") as file:
                    file.write(data[:1234567])
                if client == "curl":
                    resume = ["curl", "-s", "-f", "-C", "-", "-o", target, url]
                else:
                    resume = ["wget", "-q", "-c", "-P", os.path.dirname(target), url]
                code = subprocess.run(resume, timeout=60, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL).returncode
                with open(target, "rb") as file:
                    got = file.read()
                results.check("%s resumed without error" % client, code == 0, code)
                results.check("%s ends byte-identical" % client, got == data, len(got))
        partial = [line for line in server.lines if "206 Partial Content" in line]
        results.check("the resumed downloads are logged as 206 with the rest's size",
                      len(partial) == 2 and all("1.82 MB" in line for line in partial),
                      server.lines)


if __name__ == "__main__":
    run(main)
