"""--qr prints a QR code beside the addresses at start; zbarimg reads the first address from it."""

import os
import subprocess
import tempfile
import time

from harness import run, start

FULL, UPPER, LOWER = "\u2588", "\u2580", "\u2584"


def code_lines(errors):
    """The lines of the code as printed (each begins with a half block), and the text after
    each code line."""
    rows, beside = [], []
    for line in errors:
        if line[:1] in (FULL, UPPER, LOWER, " ") and any(c in line for c in (FULL, UPPER, LOWER)):
            code, _, rest = line.partition("  http")
            rows.append(code)
            beside.append("http" + rest if rest else "")
    return rows, beside


def scanned(rows, folder):
    """What zbarimg reads from the printed code drawn as a bitmap (a drawn half is light)."""
    width = max(len(row) for row in rows)
    modules = []
    for row in rows:
        top, bottom = [], []
        for char in row.ljust(width):
            top.append(char in (FULL, UPPER))
            bottom.append(char in (FULL, LOWER))
        modules += [top, bottom]
    scale, border = 4, 4
    side_x, side_y = (width + 2 * border) * scale, (len(modules) + 2 * border) * scale
    path = os.path.join(folder, "code.pbm")
    with open(path, "w") as image:
        image.write("P1\n%d %d\n" % (side_x, side_y))
        for y in range(side_y):
            my = y // scale - border
            bits = []
            for x in range(side_x):
                mx = x // scale - border
                light = not (0 <= my < len(modules) and 0 <= mx < width) or modules[my][mx]
                bits.append("0" if light else "1")
            image.write(" ".join(bits) + "\n")
    result = subprocess.run(["zbarimg", "--quiet", "--raw", path], capture_output=True, timeout=30)
    return result.stdout.decode().strip()


def main(binary, results):
    with tempfile.TemporaryDirectory() as folder:
        with start(binary, folder, "--qr") as server:
            deadline = time.monotonic() + 10
            while not code_lines(server.errors)[0] and time.monotonic() < deadline:
                time.sleep(0.05)
            time.sleep(0.2)
            rows, beside = code_lines(server.errors)
        url = server.base + "/"
        results.check("a code of at least 21 modules is printed", len(rows) >= 11, server.errors)
        results.check("the address stands beside the code", beside[:1] == [url], beside[:2])
        results.check("zbarimg reads the address from the code", scanned(rows, folder) == url)


if __name__ == "__main__":
    run(main)
