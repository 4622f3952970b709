#!/usr/bin/python3
"""What a screen reader learns about a process's windows through AT-SPI: every control a user
operates, one a line as "role|name", for the process whose id is the argument."""
import sys

import pyatspi

OPERATED = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_SPIN_BUTTON,
}


def walk(node, lines, depth=0):
    if node is None or depth > 40:
        return
    if not node.getState().contains(pyatspi.STATE_SHOWING):
        return
    role = node.getRole()
    if role in OPERATED:
        lines.append("%s|%s" % (node.getRoleName(), node.name or ""))
        if role in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
            return  # rows and cells are contents, not controls
    for child in node:
        walk(child, lines, depth + 1)


def main():
    pid = int(sys.argv[1])
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            lines = []
            for window in app:
                walk(window, lines)
            print("\n".join(lines))
            return
    sys.exit("process %d not on the accessibility bus" % pid)


if __name__ == "__main__":
    main()
