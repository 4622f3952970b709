#!/usr/bin/env python3
"""Fails when an engine folder includes a layer above it or any Qt header, or when a room of ui/
includes a room above it.

The layers, bottom up: platform; connlog and filter; server; app; ui. The rooms of ui/, bottom
up: common; options; main_window; filter and shell; session; main. Usage:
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
# What each room of ui/ must not include (rooms of ui/); rooms on one floor stay apart too.
UI_FORBIDDEN = {
    "common": {"options", "main_window", "filter", "shell", "session", "main"},
    "options": {"main_window", "filter", "shell", "session", "main"},
    "main_window": {"filter", "shell", "session", "main"},
    "filter": {"shell", "session", "main"},
    "shell": {"filter", "session", "main"},
    "session": {"main"},
    "main": set(),
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/|qt[a-z]*/)")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def includes(folder):
    """(path, line number, included text) of every include under folder."""
    for path in sorted(folder.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if match:
                yield path, number, match.group(2)


def violations(root):
    found = []
    for folder, forbidden in FORBIDDEN.items():
        for path, number, included in includes(root / folder):
            where = f"{path.relative_to(root)}:{number}: {included}"
            if QT_HEADER.match(included):
                found.append(f"{where} (Qt in the engine)")
            elif included.split("/")[0] in forbidden:
                found.append(f"{where} ({folder}/ must not include {included.split('/')[0]}/)")
    ui = root / "ui"
    for path, number, included in includes(ui) if ui.is_dir() else ():
        room = path.relative_to(ui).parts[0]
        parts = included.split("/")
        where = f"{path.relative_to(root)}:{number}: {included}"
        if room not in UI_FORBIDDEN:
            found.append(f"{where} (ui/ keeps its files in rooms: {room} is none)")
        elif parts[0] == "ui" and len(parts) > 2 and parts[1] in UI_FORBIDDEN[room]:
            found.append(f"{where} (ui/{room}/ must not include ui/{parts[1]}/)")
    return found


def self_test():
    bad = {
        "platform/a.h": '#include "server/listener.h"',
        "connlog/b.cpp": '#include "app/startup.h"',
        "filter/c.cpp": '#  include "server/request.h"',
        "server/d.cpp": '#include "ui/common/texts.h"',
        "app/e.cpp": "#include <QString>",
        "server/f.h": "#include <QtCore/QObject>",
        "app/g.cpp": '#include "ui/main_window/main_window.h"',
        "ui/common/k.cpp": '#include "ui/options/option_dialog.h"',
        "ui/main_window/l.cpp": '#include "ui/filter/filter_setup_dialog.h"',
        "ui/shell/m.cpp": '#include "ui/filter/filter_setup_texts.h"',
        "ui/n.cpp": '#include "ui/common/texts.h"',
    }
    good = {
        "server/h.cpp": '#include "platform/socket.h"\n#include <string>',
        "connlog/i.h": '#include "platform/clock.h"',
        "ui/session/j.cpp": '#include <QWidget>\n#include "server/server.h"',
        "ui/filter/o.cpp": '#include "ui/main_window/main_window.h"\n#include "ui/common/texts.h"',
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
