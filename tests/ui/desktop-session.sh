#!/usr/bin/env bash
# Runs a command on a desktop of its own: a virtual X server (96 dpi) and a
# D-Bus session bus, which starts the accessibility bus when a program asks
# for it. Exits with the command's status.
#
#   tests/ui/desktop-session.sh <command> [arguments...]
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmar-desktop-XXXXXX")
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb takes the first free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
done
[ -s "$work/display" ] || { echo "desktop-session: Xvfb did not start" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
# The accessibility bus keeps its sockets here; a test's own, like the rest.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
