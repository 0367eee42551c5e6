#!/usr/bin/python3
"""Reads one application's tree from the desktop's accessibility bus, as a screen reader does.

Started by the accessibility walk with the station's process id. Commands, one per line on
stdin, each answered with one JSON line on stdout:
  walk    the application's showing objects, depth first (in the order a screen reader reads
          them): role, name, description, states, extents on the desktop, text of text objects
  events  the announcements since the last call: objects that started showing with the role
          notification or alert
  quit
"""
import json
import sys

import pyatspi
from gi.repository import GLib

INTERESTING_STATES = {
    pyatspi.STATE_CHECKABLE: "checkable",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_EXPANDABLE: "expandable",
    pyatspi.STATE_EXPANDED: "expanded",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_EDITABLE: "editable",
}
ANNOUNCING_ROLES = {pyatspi.ROLE_NOTIFICATION, pyatspi.ROLE_ALERT}

pid = int(sys.argv[1])
events = []


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def describe(obj, depth):
    states = obj.getState()
    node = {
        "depth": depth,
        "role": obj.getRoleName(),
        "name": obj.name or "",
        "description": obj.description or "",
        "states": [label for state, label in INTERESTING_STATES.items() if states.contains(state)],
        "extents": None,
        "text": "",
    }
    try:
        box = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        node["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    if obj.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT):
        try:
            node["text"] = obj.queryText().getText(0, -1)
        except NotImplementedError:
            pass
    return node, states.contains(pyatspi.STATE_SHOWING)


def walk(obj, depth, out):
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is None:
            continue
        try:
            node, showing = describe(child, depth)
        except Exception:
            # An object that went away while being read (a panel closing).
            continue
        if not showing:
            continue
        out.append(node)
        walk(child, depth + 1, out)


def on_event(event):
    if not event.detail1:
        return
    try:
        role = event.source.getRole()
        if role in ANNOUNCING_ROLES:
            events.append({"role": event.source.getRoleName(), "name": event.source.name or ""})
    except Exception:
        pass


def on_command(source, condition):
    line = sys.stdin.readline()
    command = line.strip()
    if not line or command == "quit":
        pyatspi.Registry.stop()
        return False
    if command == "walk":
        app = application()
        nodes = []
        if app is not None:
            # Read afresh: nothing stale from before the last screen change.
            app.clear_cache()
            walk(app, 0, nodes)
        print(json.dumps({"found": app is not None, "nodes": nodes}), flush=True)
    elif command == "events":
        print(json.dumps(events), flush=True)
        events.clear()
    else:
        print(json.dumps({"error": "unknown command " + command}), flush=True)
    return True


def on_change(event):
    pass


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing")
# The client library keeps what it read (names, states) and updates it from the events it gets,
# as a screen reader's does; listening to the changes keeps it true.
pyatspi.Registry.registerEventListener(on_change, "object:property-change", "object:state-changed",
                                       "object:children-changed")
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_command)
print(json.dumps({"ready": True}), flush=True)
pyatspi.Registry.start()
