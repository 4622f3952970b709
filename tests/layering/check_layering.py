#!/usr/bin/env python3
"""Fails when an engine folder includes a layer above it or any Qt header, or when a room of
server/ or ui/ includes a room above it, or a room on its own floor.

The layers, bottom up: platform; connlog, filter and tls; server; app; ui. The rooms of server/,
bottom up: common and http; auth, connection and archive; files and receive; dispatch; intake. The
rooms of ui/, bottom up: common; options; main_window; filter and shell; session; main. Every
file of server/ and ui/ lives in a room. Usage:
  check_layering.py ROOT     check the tree at ROOT
  check_layering.py --self   check that every kind of violation is caught
"""
import pathlib
import re
import sys
import tempfile

# What each engine folder must not include (folders of this repository).
FORBIDDEN = {
    "platform": {"connlog", "filter", "tls", "server", "app", "ui"},
    "connlog": {"filter", "tls", "server", "app", "ui"},
    "filter": {"connlog", "tls", "server", "app", "ui"},
    "tls": {"connlog", "filter", "server", "app", "ui"},
    "server": {"app", "ui"},
    "app": {"ui"},
}
# What each room of server/ must not include (rooms of server/); rooms on one floor stay apart.
SERVER_FORBIDDEN = {
    "common": {"http", "auth", "connection", "archive", "receive", "files", "dispatch", "intake"},
    "http": {"common", "auth", "connection", "archive", "receive", "files", "dispatch", "intake"},
    "auth": {"connection", "archive", "receive", "files", "dispatch", "intake"},
    "connection": {"auth", "archive", "receive", "files", "dispatch", "intake"},
    "archive": {"auth", "connection", "receive", "files", "dispatch", "intake"},
    "receive": {"files", "dispatch", "intake"},
    "files": {"receive", "dispatch", "intake"},
    "dispatch": {"intake"},
    "intake": set(),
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


def room_violations(root, folder, rooms):
    """Files of folder/ outside its rooms, and includes of a room that rooms forbids it."""
    found = []
    top = root / folder
    for path, number, included in includes(top) if top.is_dir() else ():
        room = path.relative_to(top).parts[0]
        parts = included.split("/")
        where = f"{path.relative_to(root)}:{number}: {included}"
        if room not in rooms:
            found.append(f"{where} ({folder}/ keeps its files in rooms: {room} is none)")
        elif parts[0] == folder and len(parts) > 2 and parts[1] in rooms[room]:
            found.append(f"{where} ({folder}/{room}/ must not include {folder}/{parts[1]}/)")
    return found


def violations(root):
    found = []
    for folder, forbidden in FORBIDDEN.items():
        for path, number, included in includes(root / folder):
            where = f"{path.relative_to(root)}:{number}: {included}"
            if QT_HEADER.match(included):
                found.append(f"{where} (Qt in the engine)")
            elif included.split("/")[0] in forbidden:
                found.append(f"{where} ({folder}/ must not include {included.split('/')[0]}/)")
    for folder, rooms in (("server", SERVER_FORBIDDEN), ("ui", UI_FORBIDDEN)):
        found += room_violations(root, folder, rooms)
    return found


def self_test():
    bad = {
        "platform/a.h": '#include "server/listener.h"',
        "connlog/b.cpp": '#include "app/startup.h"',
        "filter/c.cpp": '#  include "server/request.h"',
        "tls/c2.cpp": '#include "connlog/connection_record.h"',
        "tls/c3.h": '#include "server/http/request.h"',
        "server/intake/d.cpp": '#include "ui/common/texts.h"',
        "app/e.cpp": "#include <QString>",
        "server/auth/f.h": "#include <QtCore/QObject>",
        "app/g.cpp": '#include "ui/main_window/main_window.h"',
        "ui/common/k.cpp": '#include "ui/options/option_dialog.h"',
        "ui/main_window/l.cpp": '#include "ui/filter/filter_setup_dialog.h"',
        "ui/shell/m.cpp": '#include "ui/filter/filter_setup_texts.h"',
        "ui/n.cpp": '#include "ui/common/texts.h"',
        "server/p.cpp": '#include "server/http/request.h"',
        "server/common/q.h": '#include "server/http/request.h"',
        "server/http/r.cpp": '#include "server/common/serving_controls.h"',
        "server/auth/s.cpp": '#include "server/connection/connection_end.h"',
        "server/connection/t.h": '#include "server/receive/upload.h"',
        "server/archive/u.cpp": '#include "server/files/listing.h"',
        "server/receive/v.cpp": '#include "server/files/listing.h"',
        "server/connection/v2.h": '#include "server/auth/digest_auth.h"',
        "server/archive/v3.cpp": '#include "server/connection/connection_end.h"',
        "server/files/w.cpp": '#include "server/receive/inbox.h"',
        "server/files/x.cpp": '#include "server/dispatch/request_dispatch.h"',
        "server/dispatch/y.cpp": '#include "server/intake/server.h"',
    }
    good = {
        "server/http/h.cpp": '#include "platform/socket.h"\n#include <string>',
        "connlog/i.h": '#include "platform/clock.h"',
        "tls/i2.h": '#include "platform/socket.h"\n#include <openssl/ssl.h>',
        "ui/session/j.cpp": '#include <QWidget>\n#include "server/server.h"',
        "ui/filter/o.cpp": '#include "ui/main_window/main_window.h"\n#include "ui/common/texts.h"',
        "server/intake/z.cpp": '#include "server/dispatch/request_dispatch.h"\n'
        '#include "server/receive/inbox.h"',
        "server/files/za.cpp": '#include "server/archive/folder_archive.h"\n'
        '#include "server/connection/connection_end.h"\n#include "server/auth/digest_auth.h"',
        "server/connection/zb.h": '#include "server/http/request.h"\n'
        '#include "server/common/user_notifier.h"',
        "server/receive/zc.cpp": '#include "server/connection/connection_end.h"\n'
        '#include "server/archive/zip_layout.h"\n#include "server/auth/nonce.h"',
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
