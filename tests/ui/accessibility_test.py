#!/usr/bin/python3
"""The window as a screen reader reads it, through the accessibility bus.

Starts the program's window (tests/ui/AccessibilitySubject.cpp) on a desktop
of its own (desktop-session.sh) and checks, with pyatspi: the three buttons
and the list by their Russian names, each entry read as its two lines, the
status line announced when it changes, and the editor's fields by name after
"Добавить". Exits 77 (skipped) only when the accessibility bus cannot start.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

SKIPPED = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def walk(node, depth=0):
    """Every accessible below `node` (a window's tree is small)."""
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def wait_for(what, find, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    fail("not found in %d s: %s" % (seconds, what))


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def named(root, role, name):
    return [n for n in walk(root) if n.getRole() == role and n.name == name and showing(n)]


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click"):
            action.doAction(i)
            return
    action.doAction(0)


def main():
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:  # the bus itself is missing
        print("SKIP: the accessibility bus did not start: %s" % error)
        return SKIPPED

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    subject = subprocess.Popen([sys.argv[1]], env=env, stdout=subprocess.PIPE, text=True)
    try:
        if subject.stdout.readline().strip() != "shown":
            fail("the window did not start")

        def window():
            for app in walk(pyatspi.Registry.getDesktop(0)):
                if app.getRole() == pyatspi.ROLE_FRAME and app.name == "Редактор соединений":
                    return app
            return None

        frame = wait_for("the window", window)

        # The buttons and the list, by name, with what they do.
        buttons = {}
        for caption in ("Добавить", "Изменить", "Удалить"):
            found = wait_for("button " + caption, lambda: named(frame, pyatspi.ROLE_PUSH_BUTTON, caption))
            buttons[caption] = found[0]
            if not found[0].description:
                fail("button %s has no description" % caption)
        lists = [n for n in walk(frame) if n.name == "Список соединений"]
        if not lists:
            fail("no list named Список соединений")
        entries = sorted(n.name for n in walk(lists[0]) if n.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL))
        expected = ["BR - Branch, 10.0.0.5:211", "MAIN - Office, srv:211"]
        if entries != expected:
            fail("entries read %r, not %r" % (entries, expected))

        # The status line is announced when it changes: "Удалить" takes the
        # first entry (Branch), and Office becomes the active connection.
        heard = []

        def on_name(event):
            if event.source.name.startswith("текущая схема"):
                heard.append(event.source.name)
                pyatspi.Registry.stop()

        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        GLib.timeout_add(200, lambda: press(buttons["Удалить"]) and False)
        GLib.timeout_add(10000, lambda: pyatspi.Registry.stop() and False)
        pyatspi.Registry.start()
        pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
        if heard != ["текущая схема: MAIN"]:
            fail("the status line was announced as %r" % heard)

        # "Добавить": the editor's fields by their names, the hidden port not among them.
        press(buttons["Добавить"])
        for field in ("Название соединения", "Название схемы", "Адрес сервера приложений"):
            found = wait_for("field " + field, lambda: named(frame, pyatspi.ROLE_TEXT, field))
            if not found[0].getState().contains(pyatspi.STATE_EDITABLE):
                fail("field %s is not editable" % field)
        if named(frame, pyatspi.ROLE_TEXT, "Порт сервера событий"):
            fail("the hidden port field is shown to the screen reader")
        for caption in ("ОК", "Отмена"):
            wait_for("button " + caption, lambda: named(frame, pyatspi.ROLE_PUSH_BUTTON, caption))
        print("PASS: buttons, list entries, status announcement and editor fields read by name")
        return 0
    finally:
        subject.terminate()
        try:
            if subject.wait(timeout=10) != 0:
                fail("the window ended with status %d on SIGTERM" % subject.returncode)
        except subprocess.TimeoutExpired:
            subject.kill()
            fail("the window did not end on SIGTERM")


if __name__ == "__main__":
    sys.exit(main())
