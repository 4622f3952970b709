"""Writes a settings file that ends after the port (a truncated file loads what it holds,
without a question): served folder, interface and port as given, agreement accepted.
Usage: write_settings.py FILE FOLDER INTERFACE PORT"""

import struct
import sys

SIGNATURE = bytes.fromhex("7C55D3926E944548A551F5F1D0AFE440")


def text(value):
    data = value.encode() + b"\0"
    return struct.pack("<i", len(data)) + data


def main(path, folder, interface, port):
    fields = [
        SIGNATURE, text("Lanternfield Web Server"), struct.pack("<II", 1, 0), bytes(16),
        b"\0", text(""), text(""),            # reserved flag and text, date/time format
        struct.pack("<H", 0),                 # English
        bytes([0, 1, 0, 0, 0]),               # tray and minimising
        bytes([1, 0]),                        # agreement accepted, theme colours
        bytes(16), bytes(4),                  # window rectangle, maximised
        text("") * 3, bytes([1, 0, 0, 0, 0]), text("") * 5,  # the filter dialog's fields
        b"\0", text(""),                      # minimise on Escape, sound file
        bytes([0, 0, 1]),                     # filtering, folder contents, path hacking
        text(""), text("Package test"),       # password, server name
        b"\0",                                # connect sound
        text(folder), text(interface), struct.pack("<H", int(port)),
    ]
    with open(path, "wb") as f:
        f.write(b"".join(fields))


if __name__ == "__main__":
    main(*sys.argv[1:])
