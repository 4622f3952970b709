"""An ordinary user's first start, run as the user nobody with a fresh home folder: the port a
first start takes, the real reason when it cannot listen, the settings folder left alone by the
headless program, and the desktop program's answers where there is no display."""

import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clients"))
from harness import Results  # noqa: E402

DROP = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def as_nobody(home, program, args, stop_when_serving=False, timeout=10, env=None):
    """Runs the program as nobody with `home`; stops it once it has said where it serves."""
    environment = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": home,
                   "XDG_CONFIG_HOME": os.path.join(home, ".config")}
    environment.update(env or {})
    process = subprocess.Popen(DROP + [program, *args], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, env=environment, cwd=home)
    if not stop_when_serving:
        out, err = process.communicate(timeout=timeout)
        return process.returncode, out, err
    lines = []
    deadline = time.monotonic() + timeout
    for line in process.stderr:
        lines.append(line)
        if line.startswith("  http://") or time.monotonic() > deadline:
            process.send_signal(signal.SIGTERM)
    process.wait(timeout=timeout)
    return process.returncode, process.stdout.read(), "".join(lines)


def fresh_home(work, name):
    home = os.path.join(work, name)
    os.mkdir(home)
    entry = pwd.getpwnam("nobody")
    os.chown(home, entry.pw_uid, entry.pw_gid)
    return home


def main(headless, desktop=None):
    results = Results()
    if os.geteuid() != 0:
        print("skipped: needs root to become nobody")
        results.finish()
        return
    work = tempfile.mkdtemp(prefix="lf-first-start-")
    os.chmod(work, 0o755)  # nobody must reach the copies; their folder stays root's
    bin_folder = os.path.join(work, "bin")
    os.mkdir(bin_folder)
    program = shutil.copy(headless, bin_folder)
    folder = os.path.join(work, "www")
    os.mkdir(folder)
    with open("/proc/sys/net/ipv4/ip_unprivileged_port_start") as f:
        strict = int(f.read()) > 80

    home = fresh_home(work, "first")
    code, _, errors = as_nobody(home, program, ["--folder", folder, "--interface", "127.0.0.1"],
                                stop_when_serving=True)
    # Another program may hold 8080 on this machine: then the reason names the port.
    first_port = "8080" if strict else "80"
    results.check("a first start without privileges takes port %s" % first_port,
                  ("serving %s on port %s;" % (folder, first_port)) in errors or
                  ("Port %s is already in use on 127.0.0.1" % first_port) in errors,
                  "exit %s, stderr %r" % (code, errors))
    results.check("the headless program leaves no settings folder behind",
                  os.listdir(home) == [], repr(os.listdir(home)))

    if strict:
        for language, reason in (
                ("en", "Port 80 is below %s: only a program with privileges may listen there. "),
                ("de", "Port 80 liegt unter %s: Dort darf nur ein Programm mit Sonderrechten "
                       "lauschen.")):
            with open("/proc/sys/net/ipv4/ip_unprivileged_port_start") as f:
                start = f.read().strip()
            code, _, errors = as_nobody(home, program, ["--folder", folder, "--port", "80",
                                                        "--language", language])
            lines = errors.splitlines()
            results.check("port 80 without privileges (%s): the cause leads" % language,
                          code == 1 and len(lines) == 3 and
                          lines[0] == "lanternfield-headless: 0.0.0.0:80: Permission denied" and
                          lines[1].startswith("lanternfield-headless: " + reason % start) and
                          "ocket" in lines[2],
                          "exit %s, stderr %r" % (code, errors))

    if desktop:
        desktop_program = shutil.copy(desktop, bin_folder)
        blind = {"DISPLAY": "", "WAYLAND_DISPLAY": "", "QT_QPA_PLATFORM": ""}
        home = fresh_home(work, "desktop")
        for args, language_word in ((["--help"], "Current available"),
                                    (["-help", "-deutsch"], "Vorhandene Wahlen")):
            code, out, errors = as_nobody(home, desktop_program, args, env=blind)
            results.check("%s without a display prints the help" % " ".join(args),
                          code == 0 and out.startswith(language_word) and
                          ("8080 where this user" in out or "8080, wo dieser" in out),
                          "exit %s, stdout %r, stderr %r" % (code, out, errors))
        code, out, errors = as_nobody(home, desktop_program, ["--version"], env=blind)
        results.check("--version without a display", code == 0 and
                      out == "lanternfield 1.0 (Lanternfield Web Server)\n",
                      "exit %s, stdout %r, stderr %r" % (code, out, errors))
        for description, env in (("no display", blind),
                                 ("a display that cannot be reached",
                                  {"DISPLAY": ":97", "WAYLAND_DISPLAY": "",
                                   "QT_QPA_PLATFORM": ""})):
            code, out, errors = as_nobody(home, desktop_program, [], env=env)
            results.check("%s: one line naming the headless program, exit 1" % description,
                          code == 1 and out == "" and errors.count("\n") == 1 and
                          errors.startswith("lanternfield: no display") and
                          "lanternfield-headless" in errors,
                          "exit %s, stdout %r, stderr %r" % (code, out, errors))
    shutil.rmtree(work)
    results.finish()


if __name__ == "__main__":
    main(*sys.argv[1:])
