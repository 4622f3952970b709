"""Pages that fit phone screens, in headless Chromium laid out as a 390 x 844 phone: with the
option on, every page the server makes reads without zooming (text seen at 14 px or more), every
link is a finger's height (40 px or more) and nothing scrolls sideways, with names of 60 and more
characters; the listing keeps its links, sort orders and filter. With the option off the bytes
are those of a page without it."""

import os
import re
import shutil
import tempfile

from browser import Browser
from harness import exchange, run, start

LONG_NAMES = [
    "A very long name of a holiday photograph taken on the beach at sunset, 14 July.jpg",
    "x" * 90 + ".txt",
    "Ein sehr langer Ordnername für die Bilder der Sommerferien am Meer 2026",
]

# Everything a reader sees or taps that is too small, and the figures behind it.
MEASURE = """
const seenScale = window.visualViewport.scale;
const problems = [];
let smallestText = 1000, lowestTarget = 1000;
const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
while (walker.nextNode()) {
    const node = walker.currentNode;
    if (!node.textContent.trim()) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    if (range.getClientRects().length === 0) continue;
    const seen = parseFloat(getComputedStyle(node.parentElement).fontSize) * seenScale;
    smallestText = Math.min(smallestText, seen);
    if (seen < 14) problems.push('text ' + seen.toFixed(1) + 'px: ' + node.textContent.slice(0, 40));
}
for (const target of document.querySelectorAll('a, button, input, select')) {
    const height = target.getBoundingClientRect().height * seenScale;
    lowestTarget = Math.min(lowestTarget, height);
    if (height < 40) problems.push('target ' + height.toFixed(1) + 'px: ' + target.textContent.slice(0, 40));
}
const page = document.scrollingElement;
if (page.scrollWidth > page.clientWidth) {
    problems.push('scrolls sideways: ' + page.scrollWidth + ' > ' + page.clientWidth);
}
return {problems: problems, smallestText: smallestText, lowestTarget: lowestTarget,
        width: window.innerWidth, scale: seenScale};
"""

LINKS = "return Array.from(document.links).map(a => a.getAttribute('href'))"


def build_tree():
    root = tempfile.mkdtemp(prefix="lf-phone-")
    os.mkdir(os.path.join(root, LONG_NAMES[2]))
    for index, name in enumerate(LONG_NAMES[:2] + ["b.txt", "c.dat"]):
        with open(os.path.join(root, name), "wb") as f:
            f.write(b"x" * (10 ** index))
    return root


def page_of(port, target):
    """The page after the head, as the server sent it."""
    raw = exchange(port, b"GET " + target + b" HTTP/1.1\r\nHost: h\r\n\r\n")
    return raw.split(b"\r\n\r\n", 1)[1]


def same_page(a, b):
    """Alike but for the time the list took."""
    elapsed = rb"in (&lt;10|\d+) ([Mm]illi)"
    return re.sub(elapsed, rb"in N \2", a) == re.sub(elapsed, rb"in N \2", b)


def measured(results, browser, what):
    figures = browser.execute(MEASURE)
    lowest = figures["lowestTarget"]
    print("     %s: smallest text seen %.1f px, lowest link %s, layout width %d"
          % (what, figures["smallestText"], "none" if lowest == 1000 else "%.1f px" % lowest,
             figures["width"]))
    return figures


def check_fits(results, browser, url, what):
    browser.get(url)
    figures = measured(results, browser, what)
    results.check(what + " fits a phone", not figures["problems"] and figures["width"] == 390,
                  repr(figures))


def main(binary, results):
    root = build_tree()
    password = root + "-password"
    with open(password, "w") as f:
        f.write("secret\n")
    try:
        # Before: the pages as they are without the option, for the figures.
        with start(binary, root) as server, Browser() as browser:
            browser.emulate_phone()
            browser.get(server.base + "/")
            before = measured(results, browser, "listing without the option")
            off_pages = {target: page_of(server.port, target)
                         for target in (b"/", b"/?S=D?Filter=*.txt", b"/nothing")}
            results.check("without the option no page declares a viewport",
                          all(b"viewport" not in page for page in off_pages.values()))
            browser.get(server.base + "/?S=D?Filter=*.txt")
            off_links = browser.execute(LINKS)
            results.check("without the option a phone shrinks the page",
                          before["width"] > 390 and before["smallestText"] < 14, repr(before))

        for language in ("en", "de"):
            with start(binary, root, "--phone-pages", "--language", language) as server, \
                    Browser() as browser:
                browser.emulate_phone()
                check_fits(results, browser, server.base + "/", "the listing (%s)" % language)
                check_fits(results, browser, server.base + "/?N=D?Filter=*.txt",
                           "a sorted, filtered listing (%s)" % language)
                check_fits(results, browser, server.base + "/nothing",
                           "the 404 page (%s)" % language)
                check_fits(results, browser, server.base + "/?Filter=none",
                           "the empty listing (%s)" % language)
                if language == "en":
                    browser.get(server.base + "/?S=D?Filter=*.txt")
                    results.check("the listing keeps its links, sort orders and filter",
                                  browser.execute(LINKS) == off_links, repr(off_links))
                    for target, off_page in off_pages.items():
                        on_page = page_of(server.port, target)
                        head = re.search(rb'<meta name="viewport".*?</style>', on_page)
                        on_page = on_page.replace(head.group(0), b"") if head else on_page
                        results.check("%s is the same page besides its phone head"
                                      % target.decode(),
                                      head is not None and same_page(on_page, off_page))
            results.check("no sanitizer report (%s)" % language, not server.sanitizer_reports(),
                          "\n".join(server.errors[:40]))

        # Authentication cancelled at once, the browser shows the page that came with the 401.
        with start(binary, root, "--phone-pages", "--password-file", password) as server, \
                Browser(credentials=("someone", "wrong"), max_answers=0) as browser:
            browser.emulate_phone()
            check_fits(results, browser, server.base + "/", "the 401 page")
            results.check("the 401 page is what the phone shows",
                          "401 Unauthorized" in browser.page_text(), browser.page_text()[:200])
    finally:
        shutil.rmtree(root, ignore_errors=True)
        os.remove(password)


if __name__ == "__main__":
    run(main)
