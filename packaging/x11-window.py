#!/usr/bin/env python3
# Used by packaging/check.sh under a virtual X server:
#   x11-window.py wait PID SECONDS   prints "id<TAB>title" of each viewable
#                                    top-level window of process PID (exit 1: none)
#   x11-window.py close ID           asks window ID to close, as a window
#                                    manager's close button does (WM_DELETE_WINDOW)
import sys
import time

from Xlib import X, Xatom, display, error, protocol


def viewable_windows(d, pid):
    wm_pid = d.intern_atom('_NET_WM_PID')
    net_wm_name = d.intern_atom('_NET_WM_NAME')
    utf8 = d.intern_atom('UTF8_STRING')
    found = []
    for window in d.screen().root.query_tree().children:
        try:
            if window.get_attributes().map_state != X.IsViewable:
                continue
            owner = window.get_full_property(wm_pid, Xatom.CARDINAL)
            if not owner or owner.value[0] != pid:
                continue
            name = window.get_full_property(net_wm_name, utf8)
            title = name.value.decode('utf-8') if name else ''
            found.append((window.id, title))
        except error.BadWindow:
            continue
    return found


d = display.Display()
if sys.argv[1] == 'wait':
    pid, deadline = int(sys.argv[2]), time.monotonic() + float(sys.argv[3])
    found = viewable_windows(d, pid)
    while not found and time.monotonic() < deadline:
        time.sleep(0.2)
        found = viewable_windows(d, pid)
    for window_id, title in found:
        print(f'{window_id}\t{title}')
    sys.exit(0 if found else 1)
elif sys.argv[1] == 'close':
    window = d.create_resource_object('window', int(sys.argv[2]))
    request = protocol.event.ClientMessage(
        window=window, client_type=d.intern_atom('WM_PROTOCOLS'),
        data=(32, [d.intern_atom('WM_DELETE_WINDOW'), X.CurrentTime, 0, 0, 0]))
    window.send_event(request, event_mask=X.NoEventMask)
    d.flush()
