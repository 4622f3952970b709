"""Sending files from a phone, in headless Chromium laid out as a 390 x 844 phone with phone pages
on, in English and German: a long listing links down to its form; while the files go, the Send
button is disabled and the progress reads in percent and bytes; the page after it names each
file, wraps long names and scrolls nowhere sideways; a form sent without a file gets its own
short page. Screenshots go to $LF_SCREENSHOTS (a fresh temporary folder when unset)."""

import os
import re
import shutil
import tempfile
import time

from browser import Browser
from harness import run, run_program, start

NAMES = [
    "Ein_sehr_langer_Dateiname_ohne_jede_Lücke_für_die_Sommerferien_am_Meer_2026_Sonnenuntergang.jpg",
    "A very long name of a holiday photograph taken on the beach at sunset, 14 July 2026.jpg",
]

# Whether the page scrolls sideways, and the fewest characters a line of a list item holds.
MEASURE = """
const page = document.scrollingElement;
let fewest = 1000;
for (const item of document.querySelectorAll('li')) {
    const range = document.createRange();
    range.selectNodeContents(item);
    const tops = new Set(Array.from(range.getClientRects()).map(r => Math.round(r.top)));
    fewest = Math.min(fewest, item.textContent.length / Math.max(1, tops.size));
}
return {scrollWidth: page.scrollWidth, innerWidth: window.innerWidth, fewest: fewest,
        items: document.querySelectorAll('li').length};
"""

# Notes, at each step of the upload, whether the button is disabled and what the progress says,
# where it outlives the page the answer replaces.
WATCH_UPLOAD = """
const send = XMLHttpRequest.prototype.send;
XMLHttpRequest.prototype.send = function(body) {
    this.upload.addEventListener('progress', function() {
        const button = document.querySelector('#lf-send input[type=submit]');
        const seen = JSON.parse(sessionStorage.getItem('lf-seen') || '[]');
        seen.push([button.disabled, document.getElementById('lf-sent').textContent]);
        sessionStorage.setItem('lf-seen', JSON.stringify(seen));
    });
    return send.call(this, body);
};"""

HEADINGS = {"en": ("Files received", "No file chosen", "Send files to this computer", "of"),
            "de": ("Dateien empfangen", "Keine Datei gewählt", "Dateien an diesen Computer senden",
                   "von")}


def wait_for_text(browser, text, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if text in browser.page_text():
                return True
        except Exception:
            pass  # the page is being replaced
        time.sleep(0.1)
    return False


def check_fits(results, browser, what):
    figures = browser.execute(MEASURE)
    results.check(what + ": no sideways scroll at 390 px",
                  figures["innerWidth"] == 390 and figures["scrollWidth"] <= figures["innerWidth"],
                  repr(figures))
    results.check(what + ": no name broken to a few letters a line", figures["fewest"] >= 12,
                  repr(figures))
    return figures


def send_from_phone(binary, results, language, shots):
    received, nothing, jump, of = HEADINGS[language]
    served = tempfile.mkdtemp(prefix="lf-answers-served-")
    inbox = tempfile.mkdtemp(prefix="lf-answers-inbox-")
    sources = tempfile.mkdtemp(prefix="lf-answers-sources-")
    try:
        for index in range(24):
            with open(os.path.join(served, "photo%02d.jpg" % index), "wb") as f:
                f.write(b"x" * 100)
        files = []
        for name, size in zip(NAMES, (3 * 1024 * 1024, 4000)):
            path = os.path.join(sources, name)
            with open(path, "wb") as f:
                f.write(os.urandom(size))
            files.append(path)
        with start(binary, served, "--receive", inbox, "--phone-pages", "--language",
                   language) as server, Browser() as browser:
            browser.emulate_phone()
            browser.get(server.base + "/")
            check_fits(results, browser, "the long listing (%s)" % language)
            link = browser.element_from("return document.querySelector('a[href=\"#lf-send\"]')")
            results.check("the long listing links down to the form (%s)" % language,
                          link is not None and jump in browser.page_text())
            browser.screenshot(os.path.join(shots, "listing-top-%s.png" % language))
            if link is not None:
                # A jump within the page loads nothing, which click() would wait for.
                top = browser.execute(
                    "document.querySelector('a[href=\"#lf-send\"]').click();"
                    "return document.getElementById('lf-send').getBoundingClientRect().top")
                results.check("the link brings the form into view (%s)" % language,
                              0 <= top < 844, repr(top))
            browser.screenshot(os.path.join(shots, "listing-form-%s.png" % language))

            browser.set_files(browser.element_from(
                "return document.querySelector('#lf-send input[type=file]')"), files)
            browser.execute(WATCH_UPLOAD)
            browser.click(browser.element_from(
                "return document.querySelector('#lf-send input[type=submit]')"))
            results.check("the page after names the files (%s)" % language,
                          wait_for_text(browser, received), browser.page_text()[:300])
            seen = browser.execute("return JSON.parse(sessionStorage.getItem('lf-seen') || '[]')")
            shape = re.compile(r"^\d{1,3} %% · \d+(\.\d+)? (Bytes|KB|MB) %s \d+(\.\d+)? (KB|MB)$"
                               % of)
            results.check("the button stays disabled while the files go (%s)" % language,
                          seen and all(disabled for disabled, _ in seen), repr(seen[:5]))
            results.check("the progress reads in percent and bytes (%s)" % language,
                          seen and all(shape.match(text) for _, text in seen)
                          and seen[-1][1].startswith("100 % · "), repr(seen[-3:]))
            figures = check_fits(results, browser, "the page after (%s)" % language)
            results.check("the page after lists both files (%s)" % language,
                          figures["items"] == 2 and all(n in browser.page_text() for n in NAMES),
                          browser.page_text()[:400])
            browser.screenshot(os.path.join(shots, "received-%s.png" % language))

            browser.get(server.base + "/")
            browser.click(browser.element_from(
                "return document.querySelector('#lf-send input[type=submit]')"))
            results.check("a form without a file has its own page (%s)" % language,
                          wait_for_text(browser, nothing) and received not in browser.page_text(),
                          browser.page_text()[:300])
            check_fits(results, browser, "the page for no file (%s)" % language)
            browser.screenshot(os.path.join(shots, "nothing-%s.png" % language))
        results.check("both files arrived (%s)" % language,
                      sorted(os.listdir(inbox)) == sorted(NAMES), repr(os.listdir(inbox)))
    finally:
        for folder in (served, inbox, sources):
            shutil.rmtree(folder, ignore_errors=True)


def main(binary, results):
    if "--receive" not in run_program(binary, "--help").stdout:
        print("skipped: this build has no --receive")
        return
    shots = os.environ.get("LF_SCREENSHOTS") or tempfile.mkdtemp(prefix="lf-answers-shots-")
    os.makedirs(shots, exist_ok=True)
    for language in ("en", "de"):
        send_from_phone(binary, results, language, shots)
    print("screenshots in", shots)


if __name__ == "__main__":
    run(main)
