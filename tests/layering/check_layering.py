#!/usr/bin/env python3
"""Fails when an engine folder includes a layer above it, or any Qt header.

The layers, bottom up: platform; connlog and filter; server; app; ui. Usage:
  check_layering.py ROOT     check the tree at ROOT
  check_layering.py --self   check that every kind of violation is caught
"""
import pathlib
import re
import sys
import tempfile

# What each engine folder must not include (folders of this repository).
FORBIDDEN = {
    "platform": {"connlog", "filter", "server", "app", "ui"},
    "connlog": {"server", "app", "ui"},
    "filter": {"server", "app", "ui"},
    "server": {"app", "ui"},
    "app": {"ui"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/|qt[a-z]*/)")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def violations(root):
    found = []
    for folder, forbidden in FORBIDDEN.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(2)
                where = f"{path.relative_to(root)}:{number}: {included}"
                if QT_HEADER.match(included):
                    found.append(f"{where} (Qt in the engine)")
                elif included.split("/")[0] in forbidden:
                    found.append(f"{where} ({folder}/ must not include {included.split('/')[0]}/)")
    return found


def self_test():
    bad = {
        "platform/a.h": '#include "server/listener.h"',
        "connlog/b.cpp": '#include "app/startup.h"',
        "filter/c.cpp": '#  include "server/request.h"',
        "server/d.cpp": '#include "ui/texts.h"',
        "app/e.cpp": "#include <QString>",
        "server/f.h": "#include <QtCore/QObject>",
        "app/g.cpp": '#include "ui/main_window.h"',
    }
    good = {
        "server/h.cpp": '#include "platform/socket.h"\n#include <string>',
        "connlog/i.h": '#include "platform/clock.h"',
        "ui/j.cpp": '#include <QWidget>\n#include "server/server.h"',
    }
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in {**bad, **good}.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text + "\n", encoding="utf-8")
        reported = {line.split(":")[0] for line in violations(root)}
    missed = set(bad) - reported
    wrong = reported - set(bad)
    for name in sorted(missed):
        print(f"not caught: {name}")
    for name in sorted(wrong):
        print(f"caught wrongly: {name}")
    return 1 if missed or wrong else 0


def main():
    if sys.argv[1:] == ["--self"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    found = violations(pathlib.Path(sys.argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
