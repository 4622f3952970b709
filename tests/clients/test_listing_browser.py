"""Folder listings in headless Chromium: what the page shows, sorting and filtering by its links,
folder links, names that carry markup, and odd names whose links must open their own file."""

import os
import shutil
import tempfile
import time

from browser import Browser
from harness import run, start

SERVER_NAME = "<script>alert(3)</script> & Co"
MARKUP_FILE = "<img src=x onerror=alert(1)>.txt"
MARKUP_FOLDER = "<svg onload=alert(2)>"

# Name -> size; name order, size order and case all disagree.
SORTING_FILES = {"delta.txt": 40, "Alpha.txt": 300, "charlie.txt": 10, "bravo.dat": 120,
                 "echo.dat": 70}

ODD_NAMES = [
    "with space.txt",
    "  leading and trailing  .txt",
    "hash#1.txt",
    "question?.txt",
    "?N=D.txt",
    "100%.txt",
    "50%25.txt",
    "x%41y.txt",
    "a&b.txt",
    "a&amp;b.txt",
    "it's.txt",
    'say "hi".txt',
    "plus+sign;semi=1,2.txt",
    "Grüße aus Köln.txt",
    "日本語 ファイル.txt",
]
ODD_FOLDER = "odd #dir & 'more'"
# While path hacking is not allowed, the path check refuses these characters wherever they stand.
REFUSED_BY_PATH_CHECK = set('"<>|:*')

ROWS_AS_RENDERED = """
const rows = [];
for (const tr of document.querySelectorAll('tr')) {
    const cells = tr.cells;
    if (cells.length !== 3) continue;
    const type = cells[2].textContent;
    if (type !== 'FILE' && type !== '(DIR)') continue;
    const link = cells[0].querySelector('a');
    rows.push({top: tr.getBoundingClientRect().top, name: cells[0].textContent,
               href: link ? link.getAttribute('href') : null, size: cells[1].textContent,
               type: type});
}
rows.sort((a, b) => a.top - b.top);
return rows;
"""

LINK_BY_TEXT = """
return Array.from(document.links).find(a => a.textContent === arguments[0]) || null;
"""

# Finds a row's link by where it leads rather than by what it shows, so that a name shown
# wrongly can still be followed.
LINK_BY_DECODED_HREF = """
return Array.from(document.links).find(a => {
    try { return decodeURIComponent(a.getAttribute('href')) === arguments[0]; }
    catch (e) { return false; }
}) || null;
"""


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def build_tree():
    root = tempfile.mkdtemp(prefix="lf-browser-")
    os.makedirs(os.path.join(root, "sub", "deeper"))
    write(os.path.join(root, "sub", "inner one.txt"), b"inner one\n")
    write(os.path.join(root, "sub", "inner two.txt"), b"inner two, longer\n")
    write(os.path.join(root, "sub", "deeper", "deep.txt"), b"deep\n")
    os.makedirs(os.path.join(root, "sorting", "Folder"))
    for name, size in SORTING_FILES.items():
        write(os.path.join(root, "sorting", name), b"s" * size)
    os.makedirs(os.path.join(root, "odd"))
    for number, name in enumerate(ODD_NAMES):
        write(os.path.join(root, "odd", name), b"odd file number %d\n" % number)
    os.makedirs(os.path.join(root, ODD_FOLDER))
    write(os.path.join(root, ODD_FOLDER, "inner file.txt"), b"inside the odd folder\n")
    write(os.path.join(root, MARKUP_FILE), b"markup name\n")
    os.makedirs(os.path.join(root, MARKUP_FOLDER))
    write(os.path.join(root, "control.html"),
          b"<html><body><script>alert('control')</script></body></html>")
    return root


def rows(browser):
    return browser.execute(ROWS_AS_RENDERED)


def names(browser):
    return [row["name"] for row in rows(browser)]


def click_link(browser, script, key):
    link = browser.element_from(script, key)
    if link is None:
        return False
    browser.click(link)
    return True


def no_dialog_after(browser, seconds=1.0):
    """Gives late scripts (an image's error handler) time to run; True if no dialog opened."""
    time.sleep(seconds)
    text = browser.dialog_text()
    return text is None, text


def check_page(results, browser, base):
    browser.get(base + "/")
    results.check("the root listing has its title", browser.title() == "Listing of /",
                  browser.title())
    shown = names(browser)
    expected = {"./", "../", "sub/", "sorting/", "odd/", ODD_FOLDER + "/", MARKUP_FILE,
                MARKUP_FOLDER + "/", "control.html"}
    results.check("every entry of the root shows once, by its name",
                  sorted(shown) == sorted(expected), repr(shown))
    text = browser.page_text()
    results.check("the footer counts the entries", "%d items" % len(expected) in text, text)
    headers = browser.execute(
        "return Array.from(document.links).slice(0, 3).map(a => [a.textContent,"
        " a.getAttribute('href')])")
    results.check("the column headers link to ?N=A, ?S=A and ?T=A",
                  headers == [["File/Directory name:", "?N=A"], ["Size:", "?S=A"],
                              ["Type:", "?T=A"]], repr(headers))
    sub = [row for row in rows(browser) if row["name"] == "sub/"]
    results.check("a folder row reads (DIR)", sub and sub[0]["type"] == "(DIR)", repr(sub))
    markup = [row for row in rows(browser) if row["name"] == MARKUP_FILE]
    results.check("a file row shows its size and FILE",
                  markup and markup[0]["size"] == "12 Bytes" and markup[0]["type"] == "FILE",
                  repr(markup))


def check_sorting(results, browser, base):
    by_size = sorted(SORTING_FILES, key=SORTING_FILES.get)
    browser.get(base + "/sorting/")
    click_link(browser, LINK_BY_TEXT, "Size:")
    shown = names(browser)
    results.check("clicking Size goes to ?S=A", browser.url() == base + "/sorting/?S=A",
                  browser.url())
    results.check("after Size the folders come first and the files grow",
                  sorted(shown[:3]) == ["../", "./", "Folder/"] and shown[3:] == by_size,
                  repr(shown))
    click_link(browser, LINK_BY_TEXT, "Size:")
    shown = names(browser)
    results.check("clicking Size again goes to ?S=D", browser.url() == base + "/sorting/?S=D",
                  browser.url())
    results.check("after Size again the files shrink and the folders come last",
                  shown[:5] == by_size[::-1] and sorted(shown[5:]) == ["../", "./", "Folder/"],
                  repr(shown))
    click_link(browser, LINK_BY_TEXT, "File/Directory name:")
    shown = names(browser)
    results.check("clicking the name header keeps the size key in front",
                  browser.url() == base + "/sorting/?S=D?N=A", browser.url())
    results.check("after the name header the rows are in name order, case ignored",
                  shown == ["./", "../", "Alpha.txt", "bravo.dat", "charlie.txt", "delta.txt",
                            "echo.dat", "Folder/"], repr(shown))
    click_link(browser, LINK_BY_TEXT, "File/Directory name:")
    results.check("clicking the name header again reverses the names",
                  names(browser) == shown[::-1], repr(names(browser)))
    click_link(browser, LINK_BY_TEXT, "Type:")
    types = [row["type"] for row in rows(browser)]
    results.check("clicking Type puts the folders before the files",
                  types == ["(DIR)"] * 3 + ["FILE"] * 5, browser.url() + " " + repr(types))

    browser.get(base + "/sorting/?Filter=*.dat")
    results.check("a filter shows only matching entries",
                  sorted(names(browser)) == ["bravo.dat", "echo.dat"], repr(names(browser)))
    click_link(browser, LINK_BY_TEXT, "Size:")
    results.check("a column link keeps the filter",
                  browser.url() == base + "/sorting/?S=A?Filter=*.dat" and
                  names(browser) == ["echo.dat", "bravo.dat"],
                  browser.url() + " " + repr(names(browser)))


def check_folder_links(results, browser, base):
    browser.get(base + "/")
    click_link(browser, LINK_BY_TEXT, "sub/")
    results.check("a folder link opens the sub-folder's listing",
                  browser.url() == base + "/sub/" and browser.title() == "Listing of /sub" and
                  sorted(names(browser)) == ["../", "./", "deeper/", "inner one.txt",
                                             "inner two.txt"],
                  browser.url() + " " + repr(names(browser)))
    click_link(browser, LINK_BY_TEXT, "deeper/")
    results.check("a folder link two levels down",
                  browser.title() == "Listing of /sub/deeper" and "deep.txt" in names(browser),
                  browser.title())
    click_link(browser, LINK_BY_TEXT, "deep.txt")
    results.check("a file link from a nested listing opens the file",
                  browser.page_text().strip() == "deep", browser.page_text()[:200])

    browser.get(base + "/?N=D")
    click_link(browser, LINK_BY_TEXT, "sub/")
    results.check("a folder link carries the sort keys",
                  browser.url() == base + "/sub/?N=D" and
                  names(browser) == ["inner two.txt", "inner one.txt", "deeper/", "../", "./"],
                  browser.url() + " " + repr(names(browser)))
    click_link(browser, LINK_BY_TEXT, "../")
    results.check("the ../ link goes back up with the keys",
                  browser.url() == base + "/?N=D" and browser.title() == "Listing of /",
                  browser.url())

    browser.get(base + "/")
    followed = click_link(browser, LINK_BY_DECODED_HREF, ODD_FOLDER + "/")
    results.check("an odd folder name's link opens its listing",
                  followed and "inner file.txt" in names(browser),
                  browser.url() + " " + browser.page_text()[:200])
    followed = click_link(browser, LINK_BY_TEXT, "inner file.txt")
    results.check("a file in an odd folder opens",
                  followed and browser.page_text().strip() == "inside the odd folder",
                  browser.url() + " " + browser.page_text()[:200])


def check_markup_names(results, browser, base):
    # The alert check must be able to see an alert at all.
    browser.get(base + "/control.html")
    _, text = no_dialog_after(browser, 0.3)
    results.check("a page that calls alert() is noticed", text == "control", repr(text))

    for url, what in ((base + "/", "the listing"),
                      (base + "/?a=<img src=x onerror=alert(5)>", "a query with markup")):
        browser.get(url)
        quiet, text = no_dialog_after(browser)
        results.check("no dialog opens on %s" % what, quiet, repr(text))
        planted = browser.execute(
            "return document.querySelectorAll('img, svg, script, [onerror], [onload]').length")
        results.check("the DOM of %s holds no planted element" % what, planted == 0,
                      str(planted))
    browser.get(base + "/")
    results.check("a file name with markup shows as text",
                  browser.element_from(LINK_BY_TEXT, MARKUP_FILE) is not None, repr(names(browser)))
    results.check("a folder name with markup shows as text",
                  browser.element_from(LINK_BY_TEXT, MARKUP_FOLDER + "/") is not None,
                  repr(names(browser)))
    results.check("the server name shows as text", SERVER_NAME in browser.page_text(),
                  browser.page_text()[:300])
    browser.get(base + "/?a=<img src=x onerror=alert(5)>")
    click_link(browser, LINK_BY_TEXT, "sub/")
    results.check("a folder link with markup in its query still opens the folder",
                  browser.title() == "Listing of /sub", browser.url())


def check_odd_names(results, browser, base):
    browser.get(base + "/odd/")
    shown = names(browser)
    for name in ODD_NAMES:
        results.check("%r shows as written" % name, name in shown, repr(shown))
    for number, name in enumerate(ODD_NAMES):
        browser.get(base + "/odd/")
        followed = click_link(browser, LINK_BY_DECODED_HREF, name)
        text = browser.page_text() if followed else ""
        if set(name) & REFUSED_BY_PATH_CHECK:
            results.check("%r is refused by the path check" % name,
                          "You are not authorized to access above" in text,
                          "link found: %s, at %s: %r" % (followed, browser.url(), text[:120]))
            continue
        results.check("%r opens its own file" % name,
                      text.strip() == "odd file number %d" % number,
                      "link found: %s, at %s: %r" % (followed, browser.url(), text[:120]))


def check_german(results, browser, base):
    browser.get(base + "/sub/")
    headers = browser.execute(
        "return Array.from(document.links).slice(0, 3).map(a => a.textContent)")
    results.check("the German column headers read as written",
                  headers == ["Akte/Verzeichnisname:", "Größe:", "Art:"], repr(headers))
    size_header = browser.element_from("return document.links[1]")
    browser.click(size_header)
    shown = names(browser)
    results.check("the German size header sorts by size",
                  browser.url() == base + "/sub/?S=A" and
                  shown[3:] == ["inner one.txt", "inner two.txt"], browser.url() + repr(shown))
    results.check("the German footer counts the entries",
                  "5 Einzelteile" in browser.page_text(), browser.page_text()[-300:])


RUNS = [
    (("--name", SERVER_NAME),
     (check_page, check_sorting, check_folder_links, check_markup_names, check_odd_names)),
    (("--language", "de"), (check_german,)),
]


def main(binary, results):
    root = build_tree()
    try:
        for flags, checks in RUNS:
            with start(binary, root, *flags) as server:
                with Browser() as browser:
                    for check in checks:
                        results.case(check, results, browser, server.base)
            results.check("no sanitizer report from the server (%s)" % " ".join(flags),
                          not server.sanitizer_reports(),
                          "\n".join(server.errors[:40]))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    run(main)
