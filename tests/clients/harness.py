"""What every client test shares: lanternfield-headless in a private settings home on a free
loopback port, raw exchanges with it, the tally of checks, and the one way a test script runs:

    python3 test_x.py PATH_TO_lanternfield-headless
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback

LOOPBACK = "127.0.0.1"


def free_port():
    with socket.socket() as probe:
        probe.bind((LOOPBACK, 0))
        return probe.getsockname()[1]


def exchange(port, request, timeout=10):
    """Sends raw request bytes to the loopback port and returns everything until the close."""
    with socket.create_connection((LOOPBACK, port), timeout=timeout) as client:
        client.sendall(request)
        received = b""
        while True:
            part = client.recv(65536)
            if not part:
                return received
            received += part


def _private_home(binary):
    """A fresh folder holding the program, and an environment whose config home lies inside it,
    so that a run reads no settings file, filter profile or option of another run or of the
    user. The program looks beside the file it runs from, which a symbolic link would leave in
    the build tree: a hard link (or a copy) puts it in the fresh folder."""
    home = tempfile.mkdtemp(prefix="lf-client-")
    program = os.path.join(home, "lanternfield-headless")
    try:
        os.link(binary, program)
    except OSError:
        shutil.copy2(binary, program)
    return home, program, dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"))


def run_program(binary, *args, timeout=30):
    """Runs the program to its end in a private settings home (for a refusal)."""
    home, program, environment = _private_home(binary)
    try:
        return subprocess.run([program, *args], capture_output=True, text=True, timeout=timeout,
                              env=environment, stdin=subprocess.DEVNULL)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def _read_lines(stream, lines):
    for line in iter(stream.readline, b""):
        lines.append(line.decode(errors="replace").rstrip("\n"))


class Server:
    """One run of the program; use it as a context manager so that it always ends. `lines` holds
    a line per finished connection, `errors` its messages (and whatever a sanitizer reports); once
    stopped, both are whole."""

    def __init__(self, process, port, home, drain):
        self.process = process
        self.port = port
        self.base = "http://%s:%d" % (LOOPBACK, port)
        self.lines = []
        self.errors = []
        self._home = home
        self._readers = []
        if drain:
            self._read_output()

    def _read_output(self):
        self._readers = [
            threading.Thread(target=_read_lines, args=(self.process.stdout, self.lines),
                             daemon=True),
            threading.Thread(target=_read_lines, args=(self.process.stderr, self.errors),
                             daemon=True)]
        for reader in self._readers:
            reader.start()

    @property
    def settings_folder(self):
        """The program's own folder in its private config home (its HTTPS certificate lives
        there)."""
        return os.path.join(self._home, "config", "Lanternfield")

    def printed(self, label, timeout=5.0):
        """The rest of the first line on standard error that starts with label, once printed;
        None if none is within the timeout."""
        deadline = time.monotonic() + timeout
        while True:
            for line in list(self.errors):
                if line.startswith(label):
                    return line[len(label):]
            if time.monotonic() > deadline:
                return None
            time.sleep(0.05)

    @property
    def returncode(self):
        return self.process.returncode

    def wait_for_output(self, text, timeout=5.0):
        """True once a finished-connection line contains text."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in line for line in list(self.lines)):
                return True
            time.sleep(0.05)
        return False

    def sanitizer_reports(self):
        return [line for line in self.errors if "Sanitizer" in line or "runtime error" in line]

    def stop(self, sig=signal.SIGTERM):
        """Sends sig unless the run has ended, and waits for its end and all of its output."""
        if not self._readers:
            self._read_output()
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for reader in self._readers:
            reader.join(timeout=5)
        shutil.rmtree(self._home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def start(binary, folder, *flags, port=None, drain=True, timeout=10):
    """Starts the program on a free (or the given) loopback port and returns the Server once it
    accepts; the harness's own probe is its first finished connection. With drain=False nothing
    reads its output until stop(), like a paused terminal."""
    home, program, environment = _private_home(binary)
    port = port or free_port()
    process = subprocess.Popen(
        [program, "--folder", folder, "--port", str(port), "--interface", LOOPBACK, *flags],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        env=environment)
    server = Server(process, port, home, drain)
    deadline = time.monotonic() + timeout
    while True:
        try:
            socket.create_connection((LOOPBACK, port), timeout=1).close()
            return server
        except OSError:
            if process.poll() is not None or time.monotonic() > deadline:
                server.stop()
                raise RuntimeError("server did not start: %s" % "\n".join(server.errors))
            time.sleep(0.05)


class Results:
    """Counts checks and ends the script with the plain closing line."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print("ok   %s" % name, flush=True)
        else:
            self.failed += 1
            print("FAIL %s %s" % (name, detail), flush=True)

    def case(self, function, *args, seconds=120):
        """Runs a group of checks as one check named after it: an exception, or running longer
        than `seconds`, fails that group without hiding the others."""

        def overran(signum, frame):
            raise TimeoutError("took longer than %d seconds" % seconds)

        previous = signal.signal(signal.SIGALRM, overran)
        signal.alarm(seconds)
        try:
            function(*args)
            self.check(function.__name__, True)
        except Exception:
            self.check(function.__name__, False, "\n" + traceback.format_exc())
        finally:
            signal.alarm(0)
            signal.signal(signal.SIGALRM, previous)

    def finish(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        sys.exit(1 if self.failed else 0)


def in_private_network():
    """Runs the calling script again, once, in a network namespace of its own whose only
    interface is loopback, and returns False where none can be had. The program looks up the
    names of its clients: for loopback addresses other than 127.0.0.1 the machine's name server
    would be asked, and a test asks nothing beyond the machine."""
    if os.environ.get("LF_PRIVATE_NETWORK") == "1":
        return True
    unshare = ["unshare", "--net"] + ([] if os.geteuid() == 0 else ["--map-root-user"])
    if subprocess.run(unshare + ["true"], capture_output=True).returncode != 0:
        return False
    os.environ["LF_PRIVATE_NETWORK"] = "1"
    os.execvp(unshare[0], unshare + ["--", "sh", "-c", 'ip link set lo up && exec "$0" "$@"',
                                     sys.executable, *sys.argv])


def run(test):
    """Runs a test script: test(binary, results) makes its checks; the exit status says whether
    all of them passed."""
    if len(sys.argv) != 2:
        print("usage: %s PATH_TO_lanternfield-headless" % os.path.basename(sys.argv[0]),
              file=sys.stderr)
        sys.exit(2)
    results = Results()
    try:
        test(os.path.abspath(sys.argv[1]), results)
    except Exception:
        results.check("the script runs to its end", False, "\n" + traceback.format_exc())
    results.finish()
