"""Headless Chromium driven over its DevTools pipe (commands on fd 3, replies on fd 4) with the
standard library only. Every wait is bounded in time; close() ends every browser process."""

import base64
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
CHROMIUM_ARGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
    "--no-first-run", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-extensions", "--no-default-browser-check",
    # Every host name but loopback fails to resolve, so nothing leaves the machine.
    "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
]
CALL_SECONDS = 20
LOAD_SECONDS = 30
SCRIPT_MILLISECONDS = 10000
# How long a click may take to start the navigation it causes.
CLICK_NAVIGATION_SECONDS = 3

# Puts the pipe ends on the descriptors Chromium expects, then becomes Chromium.
_PLACE_PIPE_AND_EXEC = """
import os, sys
commands, replies = int(sys.argv[1]), int(sys.argv[2])
os.dup2(commands, 3)
os.dup2(replies, 4)
os.close(commands)
os.close(replies)
os.execv(sys.argv[3], sys.argv[3:])
"""

_CENTRE_IN_VIEW = """function() {
    this.scrollIntoView({block: 'center', inline: 'center'});
    const box = this.getClientRects()[0];
    return [box.left + box.width / 2, box.top + box.height / 2];
}"""


class BrowserError(Exception):
    pass


def _above_nine(fd):
    """The descriptor moved above 9, so that placing the ends on 3 and 4 cannot clobber them."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
    os.close(fd)
    return moved


def _function_call(script, args):
    return "(function() {%s}).apply(null, %s)" % (script, json.dumps(list(args)))


class Browser:
    """One page in a fresh profile. Dialogs (alert, confirm) are dismissed as they open and their
    texts kept; with credentials, HTTP authentication requests are answered with them up to
    max_answers times, and cancelled after that."""

    def __init__(self, extra_args=(), credentials=None, max_answers=3):
        self.auth_requests = 0
        self._credentials = credentials
        self._max_answers = max_answers
        self._profile = tempfile.mkdtemp(prefix="lf-chromium-")
        self._events = []
        self._replies = {}
        self._dialogs = []
        self._next_id = 0
        self._buffer = b""
        self._session = None
        command_read, self._command_write = os.pipe()
        self._reply_read, reply_write = os.pipe()
        command_read = _above_nine(command_read)
        reply_write = _above_nine(reply_write)
        # Its own process group, so that close() ends every helper process and nothing else.
        self._process = subprocess.Popen(
            [sys.executable, "-c", _PLACE_PIPE_AND_EXEC, str(command_read), str(reply_write),
             CHROMIUM, *CHROMIUM_ARGS, *extra_args, "--user-data-dir=" + self._profile,
             "--remote-debugging-pipe", "about:blank"],
            pass_fds=(command_read, reply_write), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(command_read)
        os.close(reply_write)
        try:
            target = self._call("Target.createTarget", {"url": "about:blank"})["targetId"]
            self._session = self._call("Target.attachToTarget",
                                       {"targetId": target, "flatten": True})["sessionId"]
            self._call("Page.enable")
            if credentials is not None:
                self._call("Fetch.enable", {"handleAuthRequests": True})
        except BaseException:
            self.close()
            raise

    # --- what the tests use ------------------------------------------------------------------

    def get(self, url):
        """Navigates and returns once the page has loaded."""
        seen = len(self._events)
        self._call("Page.navigate", {"url": url})
        self._wait_for_load(seen, LOAD_SECONDS)

    def emulate_phone(self, width=390, height=844, scale=3):
        """Lays pages out as a phone's browser does: a screen `width` CSS pixels wide that honours
        a page's viewport, and a page without one laid out 980 pixels wide and shrunk to fit."""
        self._call("Emulation.setDeviceMetricsOverride",
                   {"width": width, "height": height, "deviceScaleFactor": scale,
                    "mobile": True})

    def url(self):
        return self.execute("return location.href")

    def title(self):
        return self.execute("return document.title")

    def page_text(self):
        return self.execute("return document.body ? document.body.innerText : ''")

    def execute(self, script, *args):
        """Runs a function body in the page and returns what it returns."""
        return self._evaluate(_function_call(script, args)).get("value")

    def execute_async(self, script, *args):
        """Runs a function body that calls its last argument with the result (within ten
        seconds) and returns that result."""
        promise = ("new Promise((resolve, reject) => {"
                   " setTimeout(() => reject(new Error('script timeout')), %d);"
                   " (function() {%s}).apply(null, %s.concat([resolve])); })"
                   % (SCRIPT_MILLISECONDS, script, json.dumps(list(args))))
        return self._evaluate(promise, await_promise=True).get("value")

    def element_from(self, script, *args):
        """The element that a script returns, as a reference for click(); None if none."""
        found = self._evaluate(_function_call(script, args), by_value=False)
        return found.get("objectId") if found.get("subtype") != "null" else None

    def click(self, element):
        """Clicks in the middle of the element like a user; a click that navigates returns once
        the new page has loaded, one that starts no navigation after a few seconds."""
        x, y = self._call("Runtime.callFunctionOn",
                          {"objectId": element, "functionDeclaration": _CENTRE_IN_VIEW,
                           "returnByValue": True})["result"]["value"]
        seen = len(self._events)
        self._call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind in ("mousePressed", "mouseReleased"):
            self._call("Input.dispatchMouseEvent",
                       {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
        if self._wait(lambda: self._event_after(seen, "Page.frameStartedLoading") is not None,
                      CLICK_NAVIGATION_SECONDS):
            self._wait_for_load(seen, LOAD_SECONDS)

    def set_files(self, element, paths):
        """Chooses the files in a file input element, as a user would in its dialog."""
        self._call("DOM.setFileInputFiles", {"objectId": element, "files": list(paths)})

    def screenshot(self, path):
        """Saves what the page shows now as a PNG file."""
        shot = self._call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot))

    def disable_scripts(self):
        """Pages loaded from now on run no script."""
        self._call("Emulation.setScriptExecutionDisabled", {"value": True})

    def dialog_text(self):
        """The text of the first dialog opened since the last call; None when none opened."""
        self._wait(lambda: False, 0)  # handles whatever has arrived
        opened, self._dialogs = self._dialogs, []
        return opened[0] if opened else None

    def close(self):
        try:
            os.close(self._command_write)  # Chromium ends when its command pipe closes
        except OSError:
            pass
        try:
            if self._process.poll() is None:
                os.killpg(self._process.pid, signal.SIGTERM)
                try:
                    self._process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
            os.killpg(self._process.pid, signal.SIGKILL)  # helper processes left in the group
        except ProcessLookupError:
            pass
        self._process.wait(timeout=5)
        try:
            os.close(self._reply_read)
        except OSError:
            pass
        shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- the pipe ----------------------------------------------------------------------------

    def _send(self, method, params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if self._session:
            message["sessionId"] = self._session
        os.write(self._command_write, json.dumps(message).encode() + b"\0")
        return self._next_id

    def _call(self, method, params=None, timeout=CALL_SECONDS):
        call_id = self._send(method, params or {})
        if not self._wait(lambda: call_id in self._replies, timeout):
            raise BrowserError("no answer from Chromium to %s" % method)
        reply = self._replies.pop(call_id)
        if "error" in reply:
            raise BrowserError("%s failed: %s" % (method, reply["error"]))
        return reply["result"]

    def _evaluate(self, expression, by_value=True, await_promise=False):
        answer = self._call("Runtime.evaluate",
                            {"expression": expression, "returnByValue": by_value,
                             "awaitPromise": await_promise})
        if "exceptionDetails" in answer:
            details = answer["exceptionDetails"]
            raise BrowserError(details.get("exception", {}).get("description") or
                               details.get("text"))
        return answer["result"]

    def _event_after(self, seen, method):
        return next((index for index in range(seen, len(self._events))
                     if self._events[index].get("method") == method), None)

    def _wait_for_load(self, seen, timeout):
        if not self._wait(lambda: self._event_after(seen, "Page.loadEventFired") is not None,
                          timeout):
            raise BrowserError("the page did not load within %d seconds" % timeout)

    def _wait(self, done, timeout):
        """Handles what Chromium sends until done() or the time is up; returns done()."""
        deadline = time.monotonic() + timeout
        while not done():
            ready, _, _ = select.select([self._reply_read], [], [],
                                        max(0.0, deadline - time.monotonic()))
            if not ready:
                return done()
            chunk = os.read(self._reply_read, 65536)
            if not chunk:
                raise BrowserError("Chromium closed its DevTools pipe")
            self._buffer += chunk
            while b"\0" in self._buffer:
                message, self._buffer = self._buffer.split(b"\0", 1)
                self._dispatch(json.loads(message))
        return True

    def _dispatch(self, message):
        if "id" in message:
            self._replies[message["id"]] = message
            return
        self._events.append(message)
        method, params = message.get("method"), message.get("params", {})
        if method == "Page.javascriptDialogOpening":
            self._dialogs.append(params.get("message"))
            self._send("Page.handleJavaScriptDialog", {"accept": False})
        elif method == "Fetch.requestPaused":
            self._send("Fetch.continueRequest", {"requestId": params["requestId"]})
        elif method == "Fetch.authRequired":
            self.auth_requests += 1
            answer = {"response": "CancelAuth"}
            if self.auth_requests <= self._max_answers:
                username, password = self._credentials
                answer = {"response": "ProvideCredentials", "username": username,
                          "password": password}
            self._send("Fetch.continueWithAuth",
                       {"requestId": params["requestId"], "authChallengeResponse": answer})
