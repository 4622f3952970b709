"""wget mirrors a served tree by following the folder listings: every file arrives byte-identical
under its own name, and nothing else arrives but wget's saved listing pages."""

import hashlib
import os
import random
import shutil
import subprocess
import tempfile
import urllib.parse

from harness import run, start

# Pieces of file and folder names: plain, odd, encoded-looking and query-looking.
NAME_PIECES = [
    "plain", "with space", " leading space", "hash#tag", "50% off", "100%25", "x%41y", "a&b",
    "a&amp;b", "it's", "Grüße", "日本語", "N=A", "S=D", "?N=D", "x?S=A?T=D", "Filter=x",
    "?Filter=y", "semi;colon", "plus+sign", "(paren)", "[bracket]", "{brace}", "tilde~", "at@",
    "comma,", "dollar$", "caret^", "back`tick",
]
FOLDER_PIECES = ["docs", "with space", "hash #1", "amp & co", "it's", "Grüße", "N=A", "deep",
                 "pct 5%", "dir?N=D"]
EXTENSIONS = ["", ".txt", ".bin", ".dat", ".tar.gz", ".jpg"]
FILE_COUNT = 320
LISTING_PAGE = "index.html"


def build_tree(root):
    """Writes a nested tree of FILE_COUNT files; returns {relative path: sha256}."""
    rng = random.Random(20261212)
    folders = [""]
    for piece in FOLDER_PIECES:
        parent = rng.choice(folders)
        folders.append(os.path.join(parent, piece) if parent else piece)
    for folder in folders[1:]:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    digests = {}
    for number in range(FILE_COUNT):
        folder = folders[number % len(folders)]
        piece = NAME_PIECES[number % len(NAME_PIECES)]
        name = "%s %d%s" % (piece, number, rng.choice(EXTENSIONS))
        if number % 53 == 0:
            size = 300 * 1024 + rng.randrange(4096)
        elif number % 17 == 0:
            size = 0
        else:
            size = rng.randrange(1, 5000)
        data = rng.randbytes(size)
        relative = os.path.join(folder, name)
        with open(os.path.join(root, relative), "wb") as f:
            f.write(data)
        digests[relative] = hashlib.sha256(data).hexdigest()
    return digests


def mirrored_files(mirror):
    found = {}
    for folder, _, files in os.walk(mirror):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, mirror)] = hashlib.sha256(f.read()).hexdigest()
    return found


def local_names(relative):
    """Where wget may put a served file: under its own name, or, for a name that holds a
    percent escape such as "x%41y", under that name decoded once more ("xAy"), as wget decodes
    the path of a link a second time when it names the local file."""
    decoded = "/".join(urllib.parse.unquote(part, errors="surrogateescape")
                       for part in relative.split("/"))
    return [relative] if decoded == relative else [relative, decoded]


def is_listing_page(relative):
    return os.path.basename(relative) == LISTING_PAGE


def failed_urls(log):
    """The URLs that wget reports an error for, with the error."""
    lines = log.splitlines()
    failures = ["%s %s" % (lines[i - 1].rstrip(":"), line.split(" ", 2)[-1])
                for i, line in enumerate(lines) if i and " ERROR " in line]
    return shown(failures, 15) if failures else log[-2000:]


def shown(paths, limit=25):
    paths = sorted(paths)
    more = " ... and %d more" % (len(paths) - limit) if len(paths) > limit else ""
    return repr(paths[:limit]) + more


def main(binary, results):
    root = tempfile.mkdtemp(prefix="lf-wget-served-")
    mirror = tempfile.mkdtemp(prefix="lf-wget-mirror-")
    expected = build_tree(root)
    try:
        with start(binary, root) as server:
            # The column links ("?N=A" and the like) are the only links with a real query;
            # a "?" inside a name is sent percent-encoded and stays in the path.
            wget = subprocess.run(
                ["wget", "--recursive", "--level=inf", "--no-parent", "-nH", "-e", "robots=off",
                 "--restrict-file-names=nocontrol", "--reject-regex", r"\?", "--tries=1",
                 "--timeout=15", "--no-verbose", "--directory-prefix", mirror, server.base + "/"],
                capture_output=True, text=True, timeout=240)
        results.check("no sanitizer report from the server", not server.sanitizer_reports(),
                      "\n".join(server.errors[:40]))
        got = mirrored_files(mirror)
        files = {path: digest for path, digest in got.items() if not is_listing_page(path)}
        arrived = {}
        for path in expected:
            local = next((name for name in local_names(path) if name in files), None)
            if local is not None:
                arrived[path] = local
        missing = set(expected) - set(arrived)
        extra = set(files) - set(arrived.values())
        differing = {path for path, local in arrived.items() if files[local] != expected[path]}
        results.check("wget ends without errors", wget.returncode == 0,
                      "exit %d: %s" % (wget.returncode, failed_urls(wget.stderr)))
        results.check("every served file arrives", not missing,
                      "%d of %d missing: %s" % (len(missing), len(expected), shown(missing)))
        results.check("every file arrives byte-identical", not differing,
                      "%d differ: %s" % (len(differing), shown(differing)))
        results.check("nothing arrives but the files and the listing pages", not extra,
                      "%d extra: %s" % (len(extra), shown(extra)))
        folders = {os.path.dirname(path) for path in expected}
        pages = {os.path.dirname(path) for path in got if is_listing_page(path)}
        results.check("every folder's listing was fetched", folders <= pages,
                      shown(folders - pages))
    finally:
        shutil.rmtree(root, ignore_errors=True)
        shutil.rmtree(mirror, ignore_errors=True)


if __name__ == "__main__":
    run(main)
