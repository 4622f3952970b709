"""The headless program with HTTPS: the certificate it makes and keeps (its key readable by the
user alone), the fingerprints it prints beside the addresses, which must be the ones OpenSSL
computes from the certificate, and its refusal of a user's certificate that cannot be served.
Without --https nothing of it shows."""

import base64
import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clients"))
from harness import Results, free_port  # noqa: E402

CERTIFICATE_LABEL = {"en": "Certificate SHA-256: ", "de": "Zertifikat SHA-256: "}
KEY_LABEL = {"en": "Public key SHA-256 (curl --pinnedpubkey sha256//...): ",
             "de": "Öffentlicher Schlüssel SHA-256 (curl --pinnedpubkey sha256//...): "}


def run(program, args, config, until, timeout=30):
    """Runs until a line starting with `until` was printed (then stops it) or to its end;
    the exit status and everything on standard error."""
    server = subprocess.Popen([program, *args], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              env=dict(os.environ, XDG_CONFIG_HOME=config))
    lines = []
    deadline = time.monotonic() + timeout
    for line in server.stderr:
        lines.append(line)
        if line.startswith(until) or time.monotonic() > deadline:
            server.terminate()
    server.wait(timeout=timeout)
    return server.returncode, "".join(lines)


def openssl_fingerprints(certificate):
    """The certificate's SHA-256 as `openssl x509 -fingerprint` prints it, and the base64
    SHA-256 of its public key (what --pinnedpubkey takes)."""
    shown = subprocess.run(["openssl", "x509", "-in", certificate, "-noout", "-fingerprint",
                            "-sha256"], capture_output=True, text=True, check=True).stdout
    public = subprocess.run(["openssl", "x509", "-in", certificate, "-noout", "-pubkey"],
                            capture_output=True, text=True, check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "DER"], input=public.encode(),
                         capture_output=True, check=True).stdout
    return (shown.strip().split("=", 1)[1],
            base64.b64encode(hashlib.sha256(der).digest()).decode())


def printed(errors, label):
    for line in errors.splitlines():
        if line.startswith(label):
            return line[len(label):]
    return None


def main(binary):
    results = Results()
    work = tempfile.mkdtemp(prefix="lf-https-")
    program = os.path.join(work, "bin", "lanternfield-headless")
    os.mkdir(os.path.dirname(program))
    shutil.copy(binary, program)
    folder = os.path.join(work, "www")
    os.mkdir(folder)
    port = str(free_port())
    base = ["--folder", folder, "--interface", "127.0.0.1", "--port", port]
    config = os.path.join(work, "config")
    stored = os.path.join(config, "Lanternfield", "https-certificate.pem")
    stored_key = os.path.join(config, "Lanternfield", "https-key.pem")

    # Off: the start lines as before, and nothing made.
    code, errors = run(program, base, config, "  http://")
    results.check("without --https nothing of it shows",
                  code == 0 and "SHA-256" not in errors and not os.path.exists(stored),
                  "exit %s, stderr %r" % (code, errors))

    # On: our own certificate, made on first use, printed as OpenSSL reads it.
    code, errors = run(program, base + ["--https"], config, KEY_LABEL["en"])
    ok = code == 0 and os.path.exists(stored)
    results.check("--https makes a certificate and serves", ok, "exit %s, stderr %r" % (code, errors))
    if ok:
        certificate_sha, key_sha = openssl_fingerprints(stored)
        results.check("the https address is the one to open",
                      "; open\n  https://127.0.0.1:%s/\n" % port in errors, repr(errors))
        results.check("the certificate's SHA-256 is OpenSSL's",
                      printed(errors, CERTIFICATE_LABEL["en"]) == certificate_sha,
                      "%r vs %r" % (errors, certificate_sha))
        results.check("the public key's SHA-256 is what curl pins",
                      printed(errors, KEY_LABEL["en"]) == key_sha, "%r vs %r" % (errors, key_sha))
        results.check("the key is readable by the user alone",
                      stat.S_IMODE(os.stat(stored_key).st_mode) == 0o600)
        results.check("the key is never printed", "PRIVATE" not in errors, repr(errors))

        # Again, in German, with the code: the same certificate, kept.
        code, errors = run(program, base + ["--https", "--qr", "--language=de"], config,
                           KEY_LABEL["de"])
        results.check("a second start keeps the certificate, labelled in German",
                      code == 0 and printed(errors, CERTIFICATE_LABEL["de"]) == certificate_sha
                      and printed(errors, KEY_LABEL["de"]) == key_sha, repr(errors))
        results.check("--qr stands beside the https address",
                      "  https://127.0.0.1:%s/\n" % port in errors and "\u2588" in errors,
                      repr(errors))

        # A damaged stored certificate is replaced, never served.
        with open(stored, "w") as damaged:
            damaged.write("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n")
        code, errors = run(program, base + ["--https"], config, KEY_LABEL["en"])
        renewed_sha, renewed_key_sha = openssl_fingerprints(stored)
        results.check("a damaged certificate is made again with the same key",
                      code == 0 and printed(errors, CERTIFICATE_LABEL["en"]) == renewed_sha
                      and renewed_sha != certificate_sha and renewed_key_sha == key_sha,
                      repr(errors))

    # The user's own certificate and key, as a distribution keeps them for a group.
    user_key = os.path.join(work, "user.key")
    user_certificate = os.path.join(work, "user.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-keyout", user_key, "-out",
                    user_certificate, "-days", "30", "-subj", "/CN=test"],
                   capture_output=True, check=True)
    os.chmod(user_key, 0o640)
    code, errors = run(program, base + ["--cert", user_certificate, "--key", user_key], config,
                       KEY_LABEL["en"])
    user_sha, _ = openssl_fingerprints(user_certificate)
    results.check("--cert and --key serve the user's certificate",
                  code == 0 and printed(errors, CERTIFICATE_LABEL["en"]) == user_sha,
                  "exit %s, stderr %r" % (code, errors))
    results.check("the user's key file keeps its mode",
                  stat.S_IMODE(os.stat(user_key).st_mode) == 0o640)

    other_key = os.path.join(work, "other.key")
    subprocess.run(["openssl", "genpkey", "-algorithm", "EC", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-out", other_key], capture_output=True, check=True)
    locked_key = os.path.join(work, "locked.key")
    subprocess.run(["openssl", "pkey", "-in", user_key, "-aes256", "-passout", "pass:secret",
                    "-out", locked_key], capture_output=True, check=True)
    refusals = [
        # description, arguments, exit status, text on standard error
        ("--cert without --key", ["--cert", user_certificate], 2,
         "--cert and --key go together"),
        ("a certificate file that does not exist",
         ["--cert", work + "/none.pem", "--key", user_key], 1,
         "lanternfield-headless: The HTTPS file %s/none.pem does not exist.\n" % work),
        ("a key that is not the certificate's", ["--cert", user_certificate, "--key", other_key],
         1, "The private key in %s does not belong to the certificate." % other_key),
        ("a key with a passphrase", ["--cert", user_certificate, "--key", locked_key], 1,
         "is protected by a passphrase"),
        ("a folder as the key, in German", ["--cert", user_certificate, "--key", folder,
                                             "--language=de"], 1,
         "Die HTTPS-Datei %s kann nicht gelesen werden." % folder),
    ]
    for description, args, status, text in refusals:
        code, errors = run(program, base + args, config, "  http")
        results.check(description, code == status and text in errors,
                      "exit %s, stderr %r" % (code, errors))
    shutil.rmtree(work)
    results.finish()


if __name__ == "__main__":
    main(sys.argv[1])
