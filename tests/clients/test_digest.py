"""Digest authentication of lanternfield-headless with real clients: curl, python3-requests,
a hand-made client for replays, and headless Chromium."""

import hashlib
import os
import re
import signal
import subprocess
import tempfile
import urllib.parse

import requests
from requests.auth import HTTPDigestAuth

from browser import CHROMIUM, CHROMIUM_ARGS, Browser
from harness import exchange, free_port, run, start

PASSWORD = "Open Sesame 42"
# "uri" inside the realm once confused the parameter parser.
SERVER_NAME = "Laurie's Web Server"
HELLO = "hello from the digest test\n"
PAGE_MARKER = "Digest page reached"

PROGRAM = None
FOLDER = None
PASSWORD_FILE = None


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def url(server, path):
    return server.base + path


def start_server(port=None):
    return start(PROGRAM, FOLDER, "--name", SERVER_NAME, "--password-file", PASSWORD_FILE,
                 port=port)


def curl(server, path, password):
    headers = tempfile.NamedTemporaryFile(prefix="lf-digest-headers-", delete=False)
    headers.close()
    try:
        done = subprocess.run(
            ["curl", "-sS", "--max-time", "15", "--digest", "-u", ":" + password,
             "-D", headers.name, "-w", "\n%{http_code}", url(server, path)],
            capture_output=True, text=True, timeout=30)
        body, _, code = done.stdout.rpartition("\n")
        with open(headers.name, encoding="latin-1") as f:
            return int(code), body, f.read()
    finally:
        os.unlink(headers.name)


def raw_get(server, target, authorization=None):
    """One GET over a plain socket; returns the status code and the header block."""
    request = "GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % (target, server.port)
    if authorization:
        request += "Authorization: %s\r\n" % authorization
    request += "\r\n"
    received = exchange(server.port, request.encode())
    head = received.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    return int(head.split(" ", 2)[1]), head


def digest_header(nonce, uri, password, method="GET", nc="00000001", cnonce="c0ffee01"):
    ha1 = md5(":%s:%s" % (SERVER_NAME, password))
    ha2 = md5("%s:%s" % (method, uri))
    response = md5("%s:%s:%s:%s:auth:%s" % (ha1, nonce, nc, cnonce, ha2))
    return ('Digest username="", realm="%s", nonce="%s", uri="%s", algorithm=MD5, '
            'response="%s", opaque="Wxpu_mu_Ctihpo!!!", qop=auth, nc=%s, cnonce="%s"'
            % (SERVER_NAME, nonce, uri, response, nc, cnonce))


def challenge_nonce(head):
    found = re.search(r'WWW-Authenticate: Digest .*?nonce="([^"]*)"', head)
    assert found, "no Digest challenge in:\n" + head
    return found.group(1)


def kill_group(process):
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait(timeout=10)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


# --- the cases --------------------------------------------------------------------------------

def test_curl_with_the_password_is_served():
    with start_server() as server:
        code, body, headers = curl(server, "/hello.txt", PASSWORD)
        check(code == 200, "curl got %d" % code)
        check(body == HELLO, "curl got the body %r" % body)
        check(re.search(r"(?im)^Authentication-Info: nextnonce=\"\w{40}\", qop=auth, "
                        r"rspauth=\"[0-9a-f]{32}\", cnonce=\"[^\"]+\", nc=\w+", headers),
              "no Authentication-Info in:\n" + headers)
        check(headers.count("401 Unauthorized") == 1, "curl was challenged once:\n" + headers)


def test_curl_with_a_wrong_password_is_refused():
    with start_server() as server:
        code, _, headers = curl(server, "/hello.txt", "wrong")
        check(code == 401, "curl got %d" % code)
        check(server.wait_for_output("401 Unauthorized (Bad Checksum)"),
              "no Bad Checksum line in %r" % server.lines)


def test_requests_digest_auth():
    with start_server() as server:
        good = requests.get(url(server, "/hello.txt?view=1"), auth=HTTPDigestAuth("", PASSWORD),
                            timeout=15)
        check(good.status_code == 200, "requests got %d" % good.status_code)
        check(good.text == HELLO, "requests got %r" % good.text)
        check("Authentication-Info" in good.headers, "no Authentication-Info header")
        bad = requests.get(url(server, "/hello.txt"), auth=HTTPDigestAuth("", "wrong"),
                           timeout=15)
        check(bad.status_code == 401, "a wrong password got %d" % bad.status_code)
        named = requests.get(url(server, "/hello.txt"), auth=HTTPDigestAuth("admin", PASSWORD),
                             timeout=15)
        check(named.status_code == 401, "a user name got %d" % named.status_code)


def test_an_answer_is_not_accepted_for_another_resource():
    with start_server() as server:
        code, head = raw_get(server, "/hello.txt")
        check(code == 401, "no challenge: %d" % code)
        nonce = challenge_nonce(head)
        answer = digest_header(nonce, "/hello.txt", PASSWORD)
        code, head = raw_get(server, "/hello.txt", answer)
        check(code == 200, "the answer for its own target got %d" % code)
        code, head = raw_get(server, "/page.html", answer)
        check(code == 401, "the answer replayed for another file got %d" % code)
        check(server.wait_for_output("401 Unauthorized (Bad Checksum)"),
              "no Bad Checksum line in %r" % server.lines)
        code, head = raw_get(server, "/hello.txt?N=D", answer)
        check(code == 200, "a uri without the query got %d" % code)


def test_a_stale_nonce_makes_requests_retry_by_itself():
    port = free_port()
    session = requests.Session()
    session.auth = HTTPDigestAuth("", PASSWORD)
    with start_server(port) as server:
        first = session.get(url(server, "/hello.txt"), timeout=15)
        check(first.status_code == 200, "first request got %d" % first.status_code)
    # A new run has a new private value, so the nonce requests kept is foreign now.
    with start_server(port) as server:
        second = session.get(url(server, "/hello.txt"), timeout=15)
        check(second.status_code == 200, "after the restart requests got %d" % second.status_code)
        check(server.wait_for_output("401 Unauthorized (Stale Nonce)"),
              "the kept nonce was not answered as stale: %r" % server.lines)


def test_chromium_authenticates_and_survives_a_stale_nonce():
    port = free_port()
    with Browser(credentials=("", PASSWORD)) as browser:
        with start_server(port) as server:
            browser.get(url(server, "/page.html"))
            text = browser.page_text()
            check(PAGE_MARKER in text, "Chromium showed %r" % text)
            check(browser.auth_requests == 1, "Chromium asked %d times" % browser.auth_requests)
            check(server.wait_for_output("401 Unauthorized (Original)"),
                  "no first challenge: %r" % server.lines)
        with start_server(port) as server:
            browser.get(url(server, "/page.html?again=1"))
            text = browser.page_text()
            check(PAGE_MARKER in text, "after the restart Chromium showed %r" % text)
            check(browser.auth_requests == 1,
                  "Chromium asked for credentials again (%d)" % browser.auth_requests)
            check(server.wait_for_output("401 Unauthorized (Stale Nonce)"),
                  "Chromium did not reuse its nonce: %r" % server.lines)


def test_chromium_with_a_wrong_password_gets_the_401_page():
    with Browser(credentials=("", "wrong"), max_answers=1) as browser:
        with start_server() as server:
            browser.get(url(server, "/page.html"))
            text = browser.page_text()
            check("401 Unauthorized" in text, "Chromium showed %r" % text)
            check(PAGE_MARKER not in text, "the page was served without the password")


def test_chromium_dump_dom_with_the_password_in_the_url():
    quoted = urllib.parse.quote(PASSWORD, safe="")
    with tempfile.TemporaryDirectory(prefix="lf-digest-chromium-") as profile, \
            start_server() as server:
        # Its own process group, so that no helper process outlives the test.
        chromium = subprocess.Popen(
            [CHROMIUM, *CHROMIUM_ARGS, "--user-data-dir=" + profile, "--dump-dom",
             "http://:%s@127.0.0.1:%d/page.html" % (quoted, server.port)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
            start_new_session=True)
        try:
            dumped, _ = chromium.communicate(timeout=60)
        finally:
            kill_group(chromium)
        check(PAGE_MARKER in dumped, "Chromium dumped %r" % dumped[-500:])
        check(server.wait_for_output("401 Unauthorized (Original)"),
              "Chromium was not challenged: %r" % server.lines)


def main(binary, results):
    global PROGRAM, FOLDER, PASSWORD_FILE
    PROGRAM = binary
    with tempfile.TemporaryDirectory(prefix="lf-digest-served-") as folder, \
            tempfile.TemporaryDirectory(prefix="lf-digest-pw-") as secrets:
        FOLDER = folder
        with open(os.path.join(folder, "hello.txt"), "w") as f:
            f.write(HELLO)
        with open(os.path.join(folder, "page.html"), "w") as f:
            f.write("<html><body><p>%s</p></body></html>\n" % PAGE_MARKER)
        PASSWORD_FILE = os.path.join(secrets, "password")
        with open(PASSWORD_FILE, "w", encoding="utf-8") as f:
            f.write(PASSWORD + "\n")
        os.chmod(PASSWORD_FILE, 0o600)
        for name, case in list(globals().items()):
            if name.startswith("test_"):
                results.case(case)


if __name__ == "__main__":
    run(main)
