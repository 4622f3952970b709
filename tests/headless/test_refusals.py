"""The headless program's answers to mistaken flags and settings: what it says on standard error,
and its exit status (2: the command line, 1: serving cannot start). A refusal comes at once; a
start that should succeed prints every address to open."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clients"))
from harness import Results, free_port  # noqa: E402


def run(program, args, timeout=10, env=None):
    """Runs to its end (a refusal) or stops it once it has said where it serves."""
    server = subprocess.Popen([program, *args], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, env=env)
    lines = []
    deadline = time.monotonic() + timeout
    for line in server.stderr:
        lines.append(line)
        if line.startswith("  http://") or time.monotonic() > deadline:
            server.terminate()
    server.wait(timeout=timeout)
    return server.returncode, "".join(lines)


def main(binary):
    results = Results()
    work = tempfile.mkdtemp(prefix="lf-refusals-")
    # A copy of its own: the settings file and filter profile it looks for are beside it.
    program = os.path.join(work, "bin", "lanternfield-headless")
    os.mkdir(os.path.dirname(program))
    shutil.copy(binary, program)
    folder = os.path.join(work, "www")
    os.mkdir(folder)
    files = {name: os.path.join(work, name) for name in ("blank", "secret", "plain")}
    with open(files["blank"], "w") as f:
        f.write("\nsecond line\n")
    with open(files["secret"], "w") as f:
        f.write("s3cret\n")
    open(files["plain"], "w").close()
    occupied = socket.socket()
    occupied.bind(("127.0.0.1", 0))
    occupied.listen()
    busy = occupied.getsockname()[1]
    port = str(free_port())

    cases = [
        # description, arguments, exit status, text on standard error
        ("an unknown flag", ["--colour"], 2, 'unknown argument "--colour" (see --help)'),
        ("a word without a flag", [folder], 2, "unknown argument"),
        ("a port that is no number", ["--port=eighty"], 2, "--port takes a number"),
        ("a flag without its value", ["--folder"], 2, "--folder needs a value"),
        ("a switch given a value", ["--filter=on"], 2, "--filter takes no value"),
        ("--version", ["--version"], 0, ""),
        ("no folder and no settings file", ["--port", port], 1,
         "no folder to serve: name one with --folder PATH"),
        ("a folder that does not exist", ["--folder", folder + "/nothing"], 1,
         "No such file or directory (name an existing folder with --folder)"),
        ("a file named as the folder", ["--folder", files["plain"]], 1, "it is not a folder"),
        ("a host name as the interface", ["--folder", folder, "--interface", "localhost"], 1,
         '--interface takes a dotted IPv4 address of this machine'),
        ("an IPv6 interface", ["--folder", folder, "--interface=::1"], 1, 'not "::1"'),
        ("an impossible address", ["--folder", folder, "--interface", "300.1.1.1"], 1,
         'not "300.1.1.1"'),
        # The real cause leads, before the box's text with its guess.
        ("an address of another machine",
         ["--folder", folder, "--interface", "198.51.100.7", "--port", port], 1,
         "lanternfield-headless: 198.51.100.7:%s: Cannot assign requested address\n"
         "lanternfield-headless: 198.51.100.7 is not an address of this machine. Choose one of "
         "its own addresses, or none to listen on every interface.\n"
         "lanternfield-headless: Unable to bind socket: Error, unable to bind socket." % port),
        ("a port in use", ["--folder", folder, "--interface", "127.0.0.1", "--port", str(busy)],
         1, "lanternfield-headless: 127.0.0.1:%d: Address already in use\n"
         "lanternfield-headless: Port %d is already in use on 127.0.0.1: another program listens "
         "on it. Choose another port, or end that program.\n" % (busy, busy)),
        ("a port in use, in German",
         ["--folder", folder, "--interface", "127.0.0.1", "--port", str(busy), "--language=de"],
         1, "lanternfield-headless: Port %d wird auf 127.0.0.1 bereits benutzt: Ein anderes "
         "Programm lauscht dort." % busy),
        ("port 0", ["--folder", folder, "--port", "0"], 2,
         '--port takes a number from 1 to 65535, not "0"'),
        ("a blank password line", ["--folder", folder, "--password-file", files["blank"]], 1,
         "has no password on its first line"),
        ("a missing password file", ["--folder", folder, "--password-file", work + "/none"], 1,
         "cannot read the password file"),
        ("a log file that cannot be opened", ["--folder", folder, "--log", work + "/no/log.txt"],
         1, "cannot open the log file %s/no/log.txt: No such file or directory" % work),
        ("--receive into a missing folder", ["--folder", folder, "--receive", work + "/none"], 1,
         "The folder for received files does not exist: %s/none (name an existing, "
         "writable folder with --receive)" % work),
        # A relative path is taken from the working directory, as for every other path flag.
        ("--receive with a relative path", ["--folder", folder, "--receive", "inbox"], 1,
         "/inbox (name an existing, writable folder with --receive)"),
        ("--receive into a file", ["--folder", folder, "--receive", files["plain"]], 1,
         "as it is not a folder: %s" % files["plain"]),
        ("a good start with receiving, phone pages and archives",
         ["--folder", folder, "--receive", folder + "/", "--phone-pages", "--zip",
          "--interface", "127.0.0.1", "--port", port], 0, "serving %s on port" % folder),
        ("--filter without a profile", ["--folder", folder, "--filter"], 1,
         "--filter needs a filter profile"),
        ("a good start names the address to open",
         ["--folder=" + folder, "--interface=127.0.0.1", "--port=" + port,
          "--password-file=" + files["secret"]], 0,
         "serving %s on port %s; open\n  http://127.0.0.1:%s/\n" % (folder, port, port)),
        ("a good start, in German",
         ["--folder", folder, "--interface", "127.0.0.1", "--port", port, "--language=de"], 0,
         "lanternfield-headless: %s wird auf Port %s angeboten; öffnen Sie\n"
         "  http://127.0.0.1:%s/\n" % (folder, port, port)),
        ("the whole machine when asked for", ["--folder", "/", "--interface", "127.0.0.1",
                                              "--port", port], 0, "serving / on port"),
    ]
    for description, args, status, text in cases:
        code, errors = run(program, args)
        # A server stopped by the test ends with 0 after SIGTERM.
        results.check(description, code == status and text in errors,
                      "exit %s, stderr %r" % (code, errors))

    # A computer without a list of file types serves with the built-in one, and says so once.
    no_list = dict(os.environ, LF_MIME_TYPES=work + "/none")
    for language, note in (
            ("en", "this computer has no list of file types (%s/none); the built-in list is "
                   "used" % work),
            ("de", "dieser Computer hat keine Dateitypen-Liste (%s/none); die eingebaute Liste "
                   "wird verwendet" % work)):
        args = ["--folder", folder, "--mime-types", "--interface", "127.0.0.1", "--port", port,
                "--language", language]
        code, errors = run(program, args, env=no_list)
        results.check("--mime-types without a list, " + language,
                      code == 0 and errors.count(note) == 1 and "  http://127.0.0.1:" in errors,
                      "exit %s, stderr %r" % (code, errors))
    if os.path.exists("/etc/mime.types"):  # Debian's media-types
        code, errors = run(program, ["--folder", folder, "--mime-types", "--interface",
                                     "127.0.0.1", "--port", port])
        results.check("--mime-types with the list says nothing more",
                      code == 0 and "file types" not in errors,
                      "exit %s, stderr %r" % (code, errors))
    occupied.close()
    shutil.rmtree(work)
    results.finish()


if __name__ == "__main__":
    main(sys.argv[1])
