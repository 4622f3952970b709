"""Real clients over HTTPS reach the same bytes as over plain HTTP: curl trusting the certificate
(a file, a range, the listing, a PUT and the listing's form upload, a folder .zip, a Digest page),
curl pinning the public key the program printed, Python requests, wget, openssl s_client (TLS 1.3
agreed, TLS 1.1 refused), a plain http:// address redirected to the same bytes, and Chromium
trusting exactly the program's key."""

import base64
import difflib
import hashlib
import os
import re
import subprocess
import tempfile
import zipfile

import requests
from requests.auth import HTTPDigestAuth

from browser import Browser
from harness import exchange, run, start

KEY_LABEL = "Public key SHA-256 (curl --pinnedpubkey sha256//...): "
CERTIFICATE_LABEL = "Certificate SHA-256: "
PASSWORD = "Open Sesame 42"
SERVER_NAME = "lf"
FILE_DATA = os.urandom(1 << 20) + b"the end\n"
ALBUM = {"a b.txt": b"spaces", "zero.bin": b"", "sub/deep.bin": os.urandom(200000)}


def curl(*args):
    return subprocess.run(["curl", "-sS", "--max-time", "60", *args], capture_output=True,
                          timeout=90)


def make_served(root):
    served = os.path.join(root, "www")
    for name, data in [("file.bin", FILE_DATA)] + [("album/" + n, d) for n, d in ALBUM.items()]:
        path = os.path.join(served, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return served


def make_certificate(root):
    """A user's certificate for 127.0.0.1 and its key, as openssl makes them."""
    certificate, key = os.path.join(root, "user.pem"), os.path.join(root, "user.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-keyout", key, "-out", certificate,
                    "-days", "30", "-subj", "/CN=127.0.0.1", "-addext",
                    "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                   check=True, capture_output=True, timeout=60)
    return certificate, key


def spki_sha256(certificate):
    """The base64 SHA-256 of the certificate's SubjectPublicKeyInfo, as OpenSSL computes it."""
    public = subprocess.run(["openssl", "x509", "-in", certificate, "-noout", "-pubkey"],
                            capture_output=True, check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "DER"], input=public,
                         capture_output=True, check=True).stdout
    return base64.b64encode(hashlib.sha256(der).digest()).decode()


def difference(expected, got):
    return "\n".join(difflib.unified_diff(expected.decode(errors="replace").split("<"),
                                          got.decode(errors="replace").split("<"), lineterm="",
                                          n=1))


def body_of(response):
    return response.partition(b"\r\n\r\n")[2]


def timeless(listing):
    """The listing without the time it took to make, the one part that differs between runs."""
    return re.sub(rb"List created in [^<]* milliseconds", b"List created in", listing)


def plain_listing(binary, served, *flags):
    """The listing of / as the plain server sends it, for comparison."""
    with start(binary, served, *flags) as server:
        return timeless(body_of(exchange(server.port, b"GET / HTTP/1.0\r\n\r\n")))


def user_certificate(binary, results, root):
    served = make_served(root)
    inbox = tempfile.mkdtemp(prefix="lf-https-inbox-", dir=root)
    certificate, key = make_certificate(root)
    flags = ["--ranges", "--receive", inbox, "--zip"]
    expected_listing = plain_listing(binary, served, *flags)
    with start(binary, served, *flags, "--cert", certificate, "--key", key) as server:
        base = "https://127.0.0.1:%d" % server.port
        trust = ["--cacert", certificate]
        results.check("the printed key hash is OpenSSL's for the user's certificate",
                      server.printed(KEY_LABEL) == spki_sha256(certificate),
                      "\n".join(server.errors))

        got = curl(*trust, base + "/file.bin")
        results.check("curl --cacert: a file, byte-identical",
                      got.returncode == 0 and got.stdout == FILE_DATA, got.stderr)
        got = curl(*trust, "-r", "1000-1999", "-w", "%{http_code}", base + "/file.bin")
        results.check("curl --cacert: a range is 206 with those bytes",
                      got.stdout == FILE_DATA[1000:2000] + b"206", got.stdout[-40:])
        got = curl(*trust, base + "/")
        results.check("curl --cacert: the listing is the plain server's, byte for byte",
                      got.returncode == 0 and timeless(got.stdout) == expected_listing,
                      difference(expected_listing, timeless(got.stdout)) + got.stderr.decode())

        with tempfile.TemporaryDirectory() as scratch:
            archive = os.path.join(scratch, "album.zip")
            got = curl(*trust, "-o", archive, base + "/album/?zip")
            with zipfile.ZipFile(archive) as opened:
                results.check("curl --cacert: the folder's .zip holds every file intact",
                              got.returncode == 0 and opened.testzip() is None and
                              all(opened.read("album/" + n) == d for n, d in ALBUM.items()),
                              opened.namelist())

            upload = os.path.join(scratch, "sent.bin")
            with open(upload, "wb") as f:
                f.write(FILE_DATA)
            got = curl(*trust, "-T", upload, "-w", "%{http_code}", base + "/")
            with open(os.path.join(inbox, "sent.bin"), "rb") as f:
                results.check("curl --cacert: a PUT arrives byte-identical",
                              got.stdout.endswith(b"201") and f.read() == FILE_DATA, got)
            got = curl(*trust, "-F", "f=@%s;filename=form.bin" % upload, "-w", "%{http_code}",
                       base + "/")
            with open(os.path.join(inbox, "form.bin"), "rb") as f:
                results.check("curl --cacert: the listing's form upload arrives byte-identical",
                              got.stdout.endswith(b"200") and f.read() == FILE_DATA,
                              got.stdout[-300:])

        reply = requests.get(base + "/file.bin", verify=certificate, timeout=60)
        results.check("requests with verify=the certificate: the file",
                      reply.status_code == 200 and reply.content == FILE_DATA, reply.status_code)

        with tempfile.TemporaryDirectory() as scratch:
            target = os.path.join(scratch, "file.bin")
            done = subprocess.run(["wget", "-q", "--ca-certificate=" + certificate, "-O", target,
                                   base + "/file.bin"], capture_output=True, timeout=90)
            with open(target, "rb") as f:
                results.check("wget --ca-certificate: the file, byte-identical",
                              done.returncode == 0 and f.read() == FILE_DATA, done.stderr)

        def s_client(*args):
            return subprocess.run(["openssl", "s_client", "-connect", "127.0.0.1:%d" % server.port,
                                   "-CAfile", certificate, "-brief", *args],
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=60)

        agreed = s_client()
        results.check("openssl s_client agrees on TLS 1.3 and verifies the certificate",
                      "Protocol version: TLSv1.3" in agreed.stderr and
                      "Verification: OK" in agreed.stderr, agreed.stderr)
        old = s_client("-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0")
        results.check("openssl s_client asking for TLS 1.1 is refused by the server",
                      old.returncode != 0 and "alert protocol version" in old.stderr, old.stderr)

        # An old bookmark: plain http:// on the same port, redirected, then the same bytes.
        plain = "http://127.0.0.1:%d" % server.port
        got = curl(*trust, "-L", "-w", "%{num_redirects} %{url_effective}",
                   plain + "/file.bin")
        results.check("curl -L from http://: one redirect, then the file over https",
                      got.stdout == FILE_DATA + b"1 " + base.encode() + b"/file.bin",
                      got.stdout[-80:] + got.stderr)
        host = b"Host: 127.0.0.1:%d\r\n" % server.port
        for method, version, headers, code in (
                (b"GET", b"1.1", host, b"301"), (b"HEAD", b"1.1", host, b"301"),
                (b"PUT", b"1.1", host + b"Content-Length: 0\r\n", b"308"),
                (b"POST", b"1.1", host + b"Content-Length: 0\r\n", b"308"),
                (b"GET", b"1.0", b"", b"301")):  # no Host: the address it came in on
            head = exchange(server.port, b"%s /album HTTP/%s\r\n%sConnection: close\r\n\r\n"
                            % (method, version, headers)).split(b"\r\n\r\n")[0]
            results.check("plain %s (HTTP/%s) is answered %s to the https address"
                          % (method.decode(), version.decode(), code.decode()),
                          head.startswith(b"HTTP/1.1 " + code) and
                          b"\r\nLocation: " + base.encode() + b"/album\r\n" in head, head)
        got = curl(*trust, "-L", "-w", "%{url_effective}", plain + "/album")
        results.check("a folder without its slash is redirected within https",
                      got.stdout.endswith(base.encode() + b"/album/") and b"a b.txt" in got.stdout,
                      got.stdout[-200:] + got.stderr)
    # Once stopped its output is whole, leak reports included.
    results.check("no sanitizer reports", not server.sanitizer_reports(), "\n".join(server.errors))


def own_certificate(binary, results, root):
    served = make_served(root)
    password_file = os.path.join(root, "password")
    with open(password_file, "w") as f:
        f.write(PASSWORD + "\n")
    with start(binary, served, "--https", "--name", SERVER_NAME, "--password-file",
               password_file) as server:
        base = "https://127.0.0.1:%d" % server.port
        certificate = os.path.join(server.settings_folder, "https-certificate.pem")
        pin = server.printed(KEY_LABEL)
        results.check("the printed key hash is OpenSSL's",
                      pin is not None and pin == spki_sha256(certificate), pin)
        shown = subprocess.run(["openssl", "x509", "-in", certificate, "-noout", "-fingerprint",
                                "-sha256"], capture_output=True, text=True).stdout
        results.check("the printed certificate hash is OpenSSL's",
                      server.printed(CERTIFICATE_LABEL) == shown.strip().partition("=")[2],
                      shown)

        pinned = ["-k", "--pinnedpubkey", "sha256//%s" % pin, "--digest", "-u", ":" + PASSWORD]
        got = curl(*pinned, base + "/file.bin")
        results.check("curl --pinnedpubkey with the printed value: the Digest page's file",
                      got.returncode == 0 and got.stdout == FILE_DATA, got.stderr)
        other = "sha256//" + base64.b64encode(b"\0" * 32).decode()
        got = curl("-k", "--pinnedpubkey", other, base + "/file.bin")
        results.check("curl with another pin refuses the connection",
                      got.returncode != 0 and got.stdout == b"", got.returncode)
        got = curl("--cacert", certificate, "--resolve", "localhost:%d:127.0.0.1" % server.port,
                   "-w", "%{http_code}", "https://localhost:%d/file.bin" % server.port)
        results.check("curl --cacert, by the name localhost, without the password: 401",
                      got.stdout.endswith(b"401"), got.stdout[-200:] + got.stderr)
        reply = requests.get("https://localhost:%d/" % server.port, verify=certificate,
                             auth=HTTPDigestAuth("", PASSWORD), timeout=60)
        results.check("requests with Digest and verify=our certificate: the listing",
                      reply.status_code == 200 and "file.bin" in reply.text, reply.status_code)

        # A browser that trusts exactly this key, and answers the password when asked.
        with Browser(["--ignore-certificate-errors-spki-list=" + pin],
                     credentials=("", PASSWORD)) as browser:
            browser.get(base + "/")
            results.check("Chromium: the Digest-protected listing over https",
                          browser.url() == base + "/" and "file.bin" in browser.page_text(),
                          browser.page_text()[:300])
            browser.get(base + "/album/a%20b.txt")
            results.check("Chromium: a file over https",
                          browser.page_text() == ALBUM["a b.txt"].decode(),
                          browser.page_text()[:300])
    # Once stopped its output is whole, leak reports included.
    results.check("no sanitizer reports", not server.sanitizer_reports(), "\n".join(server.errors))


def main(binary, results):
    with tempfile.TemporaryDirectory(prefix="lf-https-") as root:
        for run_with in (user_certificate, own_certificate):
            folder = os.path.join(root, run_with.__name__)
            os.mkdir(folder)
            results.case(run_with, binary, results, folder)


if __name__ == "__main__":
    run(main)
