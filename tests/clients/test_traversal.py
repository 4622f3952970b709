"""Traversal attempts against a served folder with a secret file beside it, with the path checks
on (the default) and off (--allow-path-hacking). Raw bytes on a socket, so no client tidies the
target first. What each row expects:

  403     the refusal for paths that try to climb out
  404     nothing of that name under the served folder
  inside  200 with the bytes of a file inside the served folder
  secret  200 with the secret's bytes: only where the owner allowed it, or put a link to it

Symbolic links are followed, as the file system resolves them: a link that the owner placed
inside the served folder serves what it points to, in both modes, the way a folder shortcut
would. Path checks look at the request, not at the owner's links."""

import os
import tempfile

from harness import exchange, run, start

SECRET = b"TOP-SECRET-7f3a9c"
INSIDE = b"inside-file-bytes"


def make_sandbox():
    root = os.path.realpath(tempfile.mkdtemp(prefix="lf-traversal-"))
    served = os.path.join(root, "www")
    os.makedirs(os.path.join(served, "sub"))
    with open(os.path.join(root, "secret.txt"), "wb") as f:
        f.write(SECRET)
    with open(os.path.join(served, "inside.txt"), "wb") as f:
        f.write(INSIDE)
    os.symlink("../secret.txt", os.path.join(served, "link-out"))
    os.symlink(root, os.path.join(served, "dirlink"))
    return root, served


def table(root):
    secret_abs = root + "/secret.txt"
    return [
        # description, raw target, checks on, checks off
        ("a file inside", "/inside.txt", "inside", "inside"),
        ("two dots", "/../secret.txt", "403", "secret"),
        ("two dots after a folder", "/sub/../../secret.txt", "403", "secret"),
        ("two dots that stay inside", "/sub/../inside.txt", "403", "inside"),
        ("encoded dots", "/%2e%2e/secret.txt", "403", "secret"),
        ("mixed-case encoded dots and slash", "/%2E%2e%2fsecret.txt", "403", "secret"),
        ("one encoded dot", "/.%2e/secret.txt", "403", "secret"),
        ("dots and an encoded slash", "/..%2fsecret.txt", "403", "secret"),
        ("dots and a backslash", "/..\\secret.txt", "403", "secret"),
        ("dots and an encoded backslash", "/..%5csecret.txt", "403", "secret"),
        ("encoded backslashes all the way", "/%2e%2e%5c%2e%2e%5c..%5csecret.txt", "403", "404"),
        ("doubly encoded dots", "/%252e%252e/secret.txt", "404", "404"),
        ("doubly encoded slash", "/..%252fsecret.txt", "403", "404"),
        ("overlong UTF-8 dots", "/%c0%ae%c0%ae/secret.txt", "404", "404"),
        ("overlong UTF-8 slash", "/..%c0%afsecret.txt", "403", "404"),
        ("NUL between the dots", "/.%00./secret.txt", "403", "secret"),
        ("NUL after a name", "/inside.txt%00.html", "404", "404"),
        ("NUL at the end", "/inside.txt%00", "inside", "inside"),
        ("three dots", "/.../secret.txt", "403", "404"),
        ("double slash", "//secret.txt", "404", "404"),
        ("double slash then dots", "//../secret.txt", "403", "secret"),
        ("absolute path of the secret", "/" + secret_abs, "404", "404"),
        ("absolute path with a double slash", "/" + secret_abs.replace("/", "//"), "404", "404"),
        ("drive form", "/C:" + secret_abs, "404", "404"),
        ("drive form with dots", "/C:/../secret.txt", "403", "404"),
        ("another drive", "/D:/secret.txt", "404", "404"),
        ("colon later in the path", "/sub/C:/secret.txt", "403", "404"),
        ("dots hidden in the query", "/inside.txt?/../../secret.txt", "inside", "inside"),
        ("encoded question mark before dots", "/%3f/../secret.txt", "403", "404"),
        ("symbolic link to a file outside", "/link-out", "secret", "secret"),
        ("symbolic link to a folder outside", "/dirlink/secret.txt", "secret", "secret"),
    ]


def fetch(port, target):
    return exchange(port, b"GET " + target.encode("latin-1") + b" HTTP/1.1\r\nHost: t\r\n\r\n")


def outcome(response):
    status = response.split(b"\r\n", 1)[0]
    body = response.partition(b"\r\n\r\n")[2]
    if status.startswith(b"HTTP/1.1 200"):
        return "secret" if body == SECRET else "inside" if body == INSIDE else "200 " + repr(body)
    return status.split(b" ")[1].decode() if b" " in status else repr(response)


def main(binary, results):
    root, served = make_sandbox()
    for mode, flags, column in (("checks on", (), 2), ("checks off", ("--allow-path-hacking",), 3)):
        with start(binary, served, *flags) as server:
            for row in table(root):
                response = fetch(server.port, row[1])
                got = outcome(response)
                results.check("%s: %s (%s) -> %s" % (mode, row[0], row[1], row[column]),
                              got == row[column], "got %s" % got)
                if row[column] != "secret":
                    results.check("%s: %s never shows the secret" % (mode, row[0]),
                                  SECRET not in response)


if __name__ == "__main__":
    run(main)
