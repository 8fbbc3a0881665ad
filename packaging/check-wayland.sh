#!/usr/bin/env bash
# Starts the connection editor natively on Wayland: under a headless Weston
# (Debian's weston, headless back end) on Qt's wayland platform (Debian's
# qt6-wayland). Checks that the program shows its window (a toplevel titled
# "Редактор соединений" whose surface gets a drawn buffer), then sends it
# SIGTERM, as a desktop does at log-out, and checks that it ends with status 0
# as when its window is closed. The program runs in a home of its own.
#
#   packaging/check-wayland.sh [PROGRAM]   # default /usr/bin/tolmar7-connection-editor
#
# Needs weston and qt6-wayland installed; installs nothing and leaves nothing.
set -euo pipefail

program=${1:-/usr/bin/tolmar7-connection-editor}
title="Редактор соединений"

fail() { printf '   FAILED (Wayland): %s\n' "$*" >&2; exit 1; }
[ -x "$program" ] || fail "no program at $program"
command -v weston >/dev/null || fail "weston is not installed (Debian package weston)"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 \
    || fail "Qt's wayland platform is not installed (Debian package qt6-wayland)"

work=$(mktemp -d "${TMPDIR:-/tmp}/tolmar-wayland-XXXXXX")
weston_pid=
app_pid=
alive() { [ -n "$1" ] && [ -d "/proc/$1" ] && ! grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
cleanup() {
    # Only what this script started, by process id.
    [ -z "$app_pid" ] || kill -KILL "$app_pid" 2>/dev/null || true
    [ -z "$weston_pid" ] || kill -TERM "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

runtime="$work/runtime"
mkdir -m 0700 "$runtime"
socket=wayland-tolmar
XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    --no-config >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    alive "$weston_pid" || break
    sleep 0.1
done
[ -S "$runtime/$socket" ] || { cat "$work/weston.log" >&2; fail "weston did not start"; }

# The program talks Wayland only: no X display to fall back on. WAYLAND_DEBUG
# makes the client log its requests, which show the window and its drawing.
home="$work/home"
mkdir -p "$home"
env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$runtime" \
    WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    "$program" >"$work/program.log" 2>&1 &
app_pid=$!

# Shown: the toplevel got its title, the compositor configured it, and a
# buffer was attached and committed after that.
shown() {
    grep -q "xdg_toplevel@[0-9]*\.set_title(\"$title\")" "$work/program.log" &&
        awk '/xdg_surface@[0-9]+\.ack_configure/ { configured = 1 }
             configured && /wl_surface@[0-9]+\.attach\(wl_buffer@/ { attached = 1 }
             attached && /wl_surface@[0-9]+\.commit\(\)/ { found = 1 }
             END { exit !found }' "$work/program.log"
}
for _ in $(seq 200); do
    shown && break
    alive "$app_pid" || break
    sleep 0.1
done
alive "$app_pid" || { tail -n 20 "$work/program.log" >&2; fail "the program ended at start"; }
shown || { tail -n 20 "$work/program.log" >&2; fail "no window titled '$title' was drawn within 20 s"; }
if grep -q 'xcb\|Could not load the Qt platform plugin' "$work/program.log"; then
    fail "the program did not run on Wayland: $(grep -m1 'xcb\|Could not load' "$work/program.log")"
fi
echo "   ok: Wayland: the window '$title' is shown, drawn natively under weston"

kill -TERM "$app_pid"
for _ in $(seq 100); do alive "$app_pid" || break; sleep 0.1; done
alive "$app_pid" && fail "the program did not end within 10 s of SIGTERM"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { tail -n 20 "$work/program.log" >&2; fail "SIGTERM ended it with status $status, not 0"; }
echo "   ok: Wayland: SIGTERM (log-out) ends it with status 0, as closing its window does"
