"""Helpers for the Digest client tests: the headless program on a free loopback port, and
headless Chromium driven over its DevTools pipe."""

import fcntl
import json
import os
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time


def free_loopback_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_until_accepting(port, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.05)
    return False


class HeadlessServer:
    """One run of the headless program; use as a context manager so it always ends."""

    def __init__(self, program, folder, port, name, password):
        self.program = program
        self.folder = folder
        self.port = port
        self.name = name
        self.password = password
        self.process = None
        self.lines = []
        self.errors = []
        self._lock = threading.Lock()
        self._password_dir = None

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        self._password_dir = tempfile.TemporaryDirectory(prefix="lf-digest-pw-")
        password_file = os.path.join(self._password_dir.name, "password")
        with open(password_file, "w", encoding="utf-8") as f:
            f.write(self.password + "\n")
        os.chmod(password_file, 0o600)
        self.process = subprocess.Popen(
            [self.program, "--folder", self.folder, "--port", str(self.port),
             "--interface", "127.0.0.1", "--name", self.name,
             "--password-file", password_file],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True, errors="replace")
        threading.Thread(target=self._collect, args=(self.process.stdout, self.lines),
                         daemon=True).start()
        threading.Thread(target=self._collect, args=(self.process.stderr, self.errors),
                         daemon=True).start()
        if not wait_until_accepting(self.port, 10):
            self.stop()
            raise RuntimeError("server did not accept connections on port %d: %s"
                               % (self.port, "".join(self.errors)[-2000:]))

    def _collect(self, stream, into):
        for line in stream:
            with self._lock:
                into.append(line.rstrip("\r\n"))

    def output(self):
        with self._lock:
            return list(self.lines)

    def wait_for_output(self, text, timeout=5.0):
        """True once a finished-connection line contains text."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in line for line in self.output()):
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        if self._password_dir is not None:
            self._password_dir.cleanup()
            self._password_dir = None


# Puts the DevTools pipe ends on the descriptors Chromium expects (3: commands, 4: replies).
_PLACE_PIPE_AND_EXEC = """
import os, sys
commands, replies = int(sys.argv[1]), int(sys.argv[2])
os.dup2(commands, 3)
os.dup2(replies, 4)
os.close(commands)
os.close(replies)
os.execv(sys.argv[3], sys.argv[3:])
"""


class ChromiumPipe:
    """Headless Chromium driven over its DevTools pipe (fd 3 in, fd 4 out), answering HTTP
    authentication requests with the given credentials instead of a dialog."""

    def __init__(self, profile_dir, username, password, max_answers=3):
        self.username = username
        self.password = password
        self.max_answers = max_answers
        self.auth_requests = 0
        self.events = []
        self._results = {}
        self._next_id = 0
        self._buffer = b""
        command_read, self._command_write = os.pipe()
        self._reply_read, reply_write = os.pipe()
        # The child's ends move above 9 so that placing them on 3 and 4 cannot clobber them.
        command_read = self._above_nine(command_read)
        reply_write = self._above_nine(reply_write)
        self.process = subprocess.Popen(
            [sys.executable, "-c", _PLACE_PIPE_AND_EXEC, str(command_read), str(reply_write),
             "/usr/bin/chromium", "--headless", "--no-sandbox",
             "--disable-gpu", "--disable-background-networking", "--no-first-run",
             "--disable-component-update", "--disable-sync", "--no-default-browser-check",
             "--user-data-dir=" + profile_dir, "--remote-debugging-pipe", "about:blank"],
            pass_fds=(command_read, reply_write), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(command_read)
        os.close(reply_write)
        self.session = None

    @staticmethod
    def _above_nine(fd):
        moved = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
        os.close(fd)
        return moved

    def __enter__(self):
        try:
            target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            self.session = self.call("Target.attachToTarget",
                                     {"targetId": target, "flatten": True})["sessionId"]
            self.call("Fetch.enable", {"handleAuthRequests": True}, self.session)
            self.call("Page.enable", {}, self.session)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        try:
            os.close(self._command_write)
        except OSError:
            pass
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, 15)
                self.process.wait(timeout=5)
            except (subprocess.TimeoutExpired, ProcessLookupError):
                try:
                    os.killpg(self.process.pid, 9)
                except ProcessLookupError:
                    pass
                self.process.wait(timeout=5)
        try:
            os.killpg(self.process.pid, 9)  # helper processes left in the group
        except ProcessLookupError:
            pass
        os.close(self._reply_read)

    def _send(self, method, params, session=None):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self._command_write, json.dumps(message).encode() + b"\0")
        return self._next_id

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("no answer from Chromium")
            ready, _, _ = select.select([self._reply_read], [], [], remaining)
            if ready:
                chunk = os.read(self._reply_read, 65536)
                if not chunk:
                    raise RuntimeError("Chromium closed its DevTools pipe")
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def _dispatch(self, message):
        if "id" in message:
            self._results[message["id"]] = message
            return
        self.events.append(message)
        params = message.get("params", {})
        session = message.get("sessionId")
        if message.get("method") == "Fetch.requestPaused":
            self._send("Fetch.continueRequest", {"requestId": params["requestId"]}, session)
        elif message.get("method") == "Fetch.authRequired":
            self.auth_requests += 1
            answer = {"response": "CancelAuth"}
            if self.auth_requests <= self.max_answers:
                answer = {"response": "ProvideCredentials", "username": self.username,
                          "password": self.password}
            self._send("Fetch.continueWithAuth",
                       {"requestId": params["requestId"], "authChallengeResponse": answer},
                       session)

    def _run_until(self, done, timeout):
        deadline = time.monotonic() + timeout
        while not done():
            self._dispatch(self._read_message(deadline))

    def call(self, method, params, session=None, timeout=20):
        call_id = self._send(method, params, session)
        self._run_until(lambda: call_id in self._results, timeout)
        reply = self._results.pop(call_id)
        if "error" in reply:
            raise RuntimeError("%s failed: %s" % (method, reply["error"]))
        return reply["result"]

    def open_page(self, url, timeout=30):
        """Navigates and returns the page's text once it has loaded."""
        seen = len(self.events)
        self.call("Page.navigate", {"url": url}, self.session)

        def loaded():
            return any(event.get("method") == "Page.loadEventFired"
                       for event in self.events[seen:])
        self._run_until(loaded, timeout)
        result = self.call("Runtime.evaluate",
                           {"expression": "document.body ? document.body.innerText : ''",
                            "returnByValue": True}, self.session)
        return result["result"].get("value", "")
