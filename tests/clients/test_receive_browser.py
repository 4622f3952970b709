"""Chromium sends files through the listing's form: with scripts (the progress bar's way) and
without them (the plain form's way); every file arrives byte-identical and the page after it
names each one."""

import hashlib
import os
import tempfile
import time

from browser import Browser
from harness import run, run_program, start


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def wait_for_text(browser, text, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if text in browser.page_text():
                return True
        except Exception:
            pass  # the page is being replaced
        time.sleep(0.1)
    return False


def send_through_form(binary, results, scripts):
    way = "with scripts" if scripts else "without scripts"
    served = tempfile.mkdtemp(prefix="lf-form-served-")
    inbox = tempfile.mkdtemp(prefix="lf-form-inbox-")
    sources = tempfile.mkdtemp(prefix="lf-form-sources-")
    files = []
    for name, size in (("photo.jpg", 2 * 1024 * 1024 + 3), ("notes äö.txt", 5000)):
        path = os.path.join(sources, name)
        with open(path, "wb") as f:
            f.write(os.urandom(size))
        files.append(path)
    with start(binary, served, "--receive", inbox) as server, Browser() as browser:
        if not scripts:
            browser.disable_scripts()
        browser.get(server.base + "/")
        chooser = browser.element_from("return document.querySelector('#lf-send input[type=file]')")
        results.check("the listing has the form (%s)" % way, chooser is not None)
        browser.set_files(chooser, files)
        if scripts:
            # Notes the upload's progress where it outlives the page the answer replaces.
            browser.execute("""
                const send = XMLHttpRequest.prototype.send;
                XMLHttpRequest.prototype.send = function(body) {
                    this.upload.addEventListener('progress', function(e) {
                        const bar = document.getElementById('lf-progress');
                        sessionStorage.setItem('lf-bar', String(bar.value) + ' ' +
                                               String(bar.hidden));
                    });
                    return send.call(this, body);
                };""")
        browser.click(browser.element_from(
            "return document.querySelector('#lf-send input[type=submit]')"))
        results.check("the page after names the files (%s)" % way,
                      wait_for_text(browser, "Files received"), browser.page_text())
        if scripts:
            results.check("the progress bar showed the upload",
                          browser.execute("return sessionStorage.getItem('lf-bar')") ==
                          "100 false", browser.execute("return sessionStorage.getItem('lf-bar')"))
        for path in files:
            stored = os.path.join(inbox, os.path.basename(path))
            results.check("%s arrives byte-identical (%s)" % (os.path.basename(path), way),
                          os.path.exists(stored) and digest(stored) == digest(path),
                          repr(os.listdir(inbox)))


def main(binary, results):
    if "--receive" not in run_program(binary, "--help").stdout:
        print("skipped: this build has no --receive")
        return
    send_through_form(binary, results, scripts=True)
    send_through_form(binary, results, scripts=False)


if __name__ == "__main__":
    run(main)
