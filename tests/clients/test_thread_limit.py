"""Too few threads: the headless program run as an ordinary user (root is not bound by the
limit) under a process limit that allows 4 to 7 threads, which runs out while the engine
starts its helpers, its listener or its reception threads. It needs more to serve, so it ends
at once with a message that names the cause and exit status 1: never an abort, never a message
about accept. With enough threads it serves."""

import os
import pwd
import resource
import shutil
import subprocess
import tempfile
import time

from harness import LOOPBACK, exchange, free_port, run

USER = "nobody"


def run_limited(binary, threads, folder):
    """Starts the program as USER with at most `threads` processes and threads; returns the
    process and the port it was told to use."""
    home = tempfile.mkdtemp(prefix="lf-threads-")
    os.chmod(home, 0o755)
    program = os.path.join(home, "lanternfield-headless")
    shutil.copy2(binary, program)
    os.chmod(program, 0o755)
    user = pwd.getpwnam(USER)
    port = free_port()

    def limit():
        resource.setrlimit(resource.RLIMIT_NPROC, (threads, threads))

    process = subprocess.Popen(
        [program, "--folder", folder, "--port", str(port), "--interface", LOOPBACK],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
        env=dict(os.environ, XDG_CONFIG_HOME=os.path.join(home, "config"), HOME=home),
        user=user.pw_uid, group=user.pw_gid, extra_groups=[], preexec_fn=limit, cwd=home)
    return process, port, home


def served(port, process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and process.poll() is None:
        try:
            if exchange(port, b"GET /small.txt HTTP/1.0\r\n\r\n", 2).endswith(b"small"):
                return True
        except OSError:
            time.sleep(0.1)
    return False


def main(binary, results):
    if os.geteuid() != 0:
        print("skipped: becoming %s needs root" % USER)
        return
    folder = tempfile.mkdtemp(prefix="lf-threads-folder-")
    os.chmod(folder, 0o755)
    with open(os.path.join(folder, "small.txt"), "wb") as f:
        f.write(b"small")
    os.chmod(os.path.join(folder, "small.txt"), 0o644)

    for threads in (4, 5, 6, 7, 64):
        process, port, home = run_limited(binary, threads, folder)
        try:
            serving = served(port, process, 5)
            if process.poll() is None:
                process.terminate()
            _, errors = process.communicate(timeout=15)
            errors = errors.decode(errors="replace")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            shutil.rmtree(home, ignore_errors=True)
        print("[figures] %d threads allowed: %s, exit status %d, %r"
              % (threads, "served" if serving else "not served", process.returncode,
                 errors.strip()[:200]))
        if threads == 64:
            results.check("64 threads: serves", serving, errors)
            continue
        named = "Unable to start threads" in errors and "ulimit -u" in errors
        results.check("%d threads: ends with a message that names the cause, exit 1" % threads,
                      serving or (process.returncode == 1 and named),
                      "status %d: %s" % (process.returncode, errors))
        results.check("%d threads: no abort" % threads,
                      "terminate called" not in errors and process.returncode >= 0, errors)
        results.check("%d threads: no message about accept" % threads,
                      "WSAGetLastError" not in errors, errors)
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run(main)
