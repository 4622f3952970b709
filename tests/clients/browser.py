"""A small WebDriver client: headless Chromium driven through chromedriver's HTTP/JSON API with
the standard library only. Every call is bounded in time; close() ends browser and driver."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

from harness import free_port

CHROMEDRIVER = "/usr/bin/chromedriver"
CHROMIUM = "/usr/bin/chromium"
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"
CALL_TIMEOUT = 30

CHROMIUM_ARGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
    "--no-first-run", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--disable-extensions", "--no-default-browser-check",
    # Every host name but loopback fails to resolve, so nothing leaves the machine.
    "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
]


class WebDriverError(Exception):
    def __init__(self, status, error, message):
        super().__init__("%s %s: %s" % (status, error, message))
        self.error = error


class Browser:
    def __init__(self, startup_timeout=20, extra_args=()):
        self._profile = tempfile.mkdtemp(prefix="lf-chromium-")
        port = free_port()
        self._base = "http://127.0.0.1:%d" % port
        self._session = None
        # Own process group, so that close() can end the driver and every browser process it
        # started, and nothing else.
        self._driver = subprocess.Popen(
            [CHROMEDRIVER, "--port=%d" % port, "--allowed-ips=127.0.0.1"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            self._wait_ready(startup_timeout)
            options = {"binary": CHROMIUM,
                       "args": CHROMIUM_ARGS + list(extra_args)
                       + ["--user-data-dir=" + self._profile]}
            capabilities = {"browserName": "chrome", "goog:chromeOptions": options,
                            "unhandledPromptBehavior": "ignore", "pageLoadStrategy": "normal",
                            "timeouts": {"implicit": 0, "pageLoad": 15000, "script": 10000}}
            answer = self._call("POST", "/session",
                                {"capabilities": {"alwaysMatch": capabilities}})
            self._session = answer["sessionId"]
        except BaseException:
            self.close()
            raise

    def _wait_ready(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                if self._call("GET", "/status", timeout=2).get("ready"):
                    return
            except (OSError, WebDriverError):
                pass
            if self._driver.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("chromedriver did not start")
            time.sleep(0.1)

    def _call(self, method, path, body=None, timeout=CALL_TIMEOUT):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self._base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                payload = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as failure:
            payload = json.loads(failure.read() or b"{}")
            value = payload.get("value") or {}
            raise WebDriverError(failure.code, value.get("error"), value.get("message", ""))
        return payload.get("value") if path != "/status" else payload.get("value", {})

    def _session_call(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self._session, path), body)

    def get(self, url):
        self._session_call("POST", "/url", {"url": url})

    def url(self):
        return self._session_call("GET", "/url")

    def title(self):
        return self._session_call("GET", "/title")

    def execute(self, script, *args):
        """Runs a function body in the page and returns what it returns."""
        return self._session_call("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        """Runs a function body that calls its last argument with the result (within the script
        timeout) and returns that result."""
        return self._session_call("POST", "/execute/async", {"script": script, "args": list(args)})

    def find(self, css):
        found = self._session_call("POST", "/element", {"using": "css selector", "value": css})
        return found[ELEMENT_KEY]

    def element_from(self, script, *args):
        """The element that a script returns, as a reference for click(); None if none."""
        found = self.execute(script, *args)
        return found[ELEMENT_KEY] if found else None

    def click(self, element):
        """Clicks like a user; a click that navigates returns once the new page has loaded."""
        self._session_call("POST", "/element/%s/click" % element, {})

    def alert_text(self):
        """The text of an open alert, confirm or prompt; None when no dialog is open."""
        try:
            return self._session_call("GET", "/alert/text")
        except WebDriverError as failure:
            if failure.error == "no such alert":
                return None
            raise

    def dismiss_alert(self):
        self._session_call("POST", "/alert/dismiss", {})

    def close(self):
        if self._session is not None:
            try:
                self._call("DELETE", "/session/" + self._session, timeout=10)
            except (OSError, WebDriverError):
                pass
            self._session = None
        if self._driver.poll() is None:
            try:
                os.killpg(self._driver.pid, signal.SIGTERM)
                self._driver.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self._driver.pid, signal.SIGKILL)
                self._driver.wait()
            except ProcessLookupError:
                pass
        # Browser processes that outlived the driver are still in its group.
        try:
            os.killpg(self._driver.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
