#!/usr/bin/python3
"""The screen reader of bench_list_reader: another process on the accessibility bus that turns the
desktop's screen reader setting on (as a reader does, so the app starts its bridge), listens to the
events a reader listens to and reads the name and role of what each event is about, as a reader
deciding what to speak. The app marks the end of each step by a name change of the application
object; at each mark this prints "mark N {event: count, …}" and starts counting anew.
Prints "ready" once it listens. Needs python3-pyatspi."""
import json
import sys

import pyatspi
from gi.repository import Gio, GLib

EVENTS = [
    "object:children-changed", "object:state-changed", "object:property-change", "object:selection-changed",
    "object:active-descendant-changed", "object:text-changed", "object:text-caret-moved",
    "object:value-changed", "object:visible-data-changed", "focus:", "window:activate",
]
ROOT = "/org/a11y/atspi/accessible/root"

counts = {}
marks = 0


def heard(event):
    global marks
    if event.type.startswith("object:property-change:accessible-name") and \
            getattr(event.source, "path", "") == ROOT:
        print(f"mark {marks} {json.dumps(counts)}", flush=True)
        counts.clear()
        marks += 1
        return
    kind = ":".join(event.type.split(":")[:3])
    counts[kind] = counts.get(kind, 0) + 1
    try:
        event.source.name
        event.source.getRole()
    except Exception:
        pass  # gone already: a reader skips it too


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled", GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, -1, None)
    pyatspi.Registry.registerEventListener(heard, *EVENTS)
    print("ready", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
