#!/usr/bin/env bash
# Builds the Debian package of the connection editor and checks it: the
# package's fields and files, the desktop entry and the software-centre entry,
# the maintainer scripts (the shared profile folder, mode 1777, made on
# install and kept on remove and purge), and the installed program itself,
# started once on Qt's offscreen platform and once under a virtual X server,
# where it must close cleanly when asked to as a window manager asks.
#
# Run as root on Debian 12. It leaves the machine as it found it, but for the
# build folder build-pkg: the packages it installed are purged at the end
# (TOLMAR_CHECK_KEEP_PACKAGES=1 keeps them), and so is the editor's package.
set -euo pipefail

# The whole check is bounded; a hang anywhere ends it (and cleans up).
if [ -z "${TOLMAR_CHECK_BOUNDED:-}" ]; then
    export TOLMAR_CHECK_BOUNDED=1
    exec timeout --kill-after=600 "${TOLMAR_CHECK_TIMEOUT:-2400}" bash "$0" "$@"
fi

cd "$(dirname "$0")/.."
# shellcheck source=scripts/packages.sh
source scripts/packages.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "packaging/check.sh: run as root (it installs and removes a package)" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt_options=(-y -q -o DPkg::Lock::Timeout=300)
build="build-pkg"
package=tolmar7-connection-editor
appstream_id=org.tolmar7.ConnectionEditor
base=/var/lib/Tolmar7
shared=$base/Tolmar7Connections
program=/usr/bin/$package
window_title="Редактор соединений"

passed=0
app_pid=
xvfb_pid=

step() { printf '\n== %s\n' "$*"; }
ok() { printf '   ok: %s\n' "$*"; passed=$((passed + 1)); }
fail() { printf '   FAILED: %s\n' "$*" >&2; exit 1; }

packages_in_state() { # ii: installed, rc: only configuration files left
    dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk -v state="$1" '$1 == state { print $2 }' | sort
}
installed_packages() { packages_in_state ii; }
package_state() { dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | tr -d ' ' || true; }
# Runs an install command and notes the packages it adds, to take them away
# again at the end (and only those: not what anyone else installs meanwhile).
recording_added() {
    installed_packages >"$tmp/snapshot"
    touch "$tmp/installing"
    local status=0
    "$@" || status=$?
    installed_packages | comm -13 "$tmp/snapshot" - >>"$tmp/added"
    rm -f "$tmp/installing"
    return "$status"
}
package_known() { case "$(package_state)" in "" | un) return 1 ;; *) return 0 ;; esac; }
exists() { [ -e "$1" ] || [ -L "$1" ]; }

alive() { [ -d "/proc/$1" ] && [ "$(process_field "$1" 1)" != Z ]; }
# A field of /proc/PID/stat, counted after the command name (1 = state).
process_field() { sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | awk -v n="$2" '{ print $n }'; }
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

stop() { # PID: ends a process this script started and reaps it
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null || true
    for _ in $(seq 50); do alive "$1" || break; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

cleanup() {
    local status=$?
    set +e
    trap - EXIT TERM INT
    stop "$app_pid"
    stop "$xvfb_pid"
    step "Cleaning up"
    if package_known; then
        apt-get purge "${apt_options[@]}" "$package" >/dev/null
    fi
    # The folders the check made: removed only when empty, so that a profile
    # someone saved meanwhile is never lost.
    if [ "${shared_existed:-yes}" = no ] && [ -d "$shared" ] && [ ! -L "$shared" ]; then
        rmdir "$shared" || echo "   kept $shared: it is not empty"
    fi
    if [ "${base_existed:-yes}" = no ] && [ -d "$base" ] && [ ! -L "$base" ]; then
        rmdir "$base" || echo "   kept $base: it is not empty"
    fi
    if [ -n "${tmp:-}" ] && [ -f "$tmp/packages-before" ]; then
        # An install cut short still counts what it managed to add.
        [ ! -f "$tmp/installing" ] || installed_packages | comm -13 "$tmp/snapshot" - >>"$tmp/added"
        local added=()
        mapfile -t added < <(sort -u "$tmp/added" | grep -vx "$package\(:.*\)\?" | comm -12 - <(installed_packages))
        if [ ${#added[@]} -gt 0 ] && [ "${TOLMAR_CHECK_KEEP_PACKAGES:-0}" != 1 ]; then
            # Those that had only their configuration files left before go
            # back to that; the others are purged.
            local purge=() remove=()
            for name in "${added[@]}"; do
                if grep -qxF "$name" "$tmp/configured-before"; then remove+=("$name"); else purge+=("$name"); fi
            done
            echo "   removing what the check installed: ${added[*]}"
            [ ${#purge[@]} -eq 0 ] || apt-get purge "${apt_options[@]}" "${purge[@]}" >/dev/null
            [ ${#remove[@]} -eq 0 ] || apt-get remove "${apt_options[@]}" "${remove[@]}" >/dev/null
        fi
        if ! installed_packages | cmp -s "$tmp/packages-before" -; then
            echo "   note: the installed packages differ from before the check" \
                 "(TOLMAR_CHECK_KEEP_PACKAGES=${TOLMAR_CHECK_KEEP_PACKAGES:-0})"
        fi
    fi
    [ -z "${tmp:-}" ] || rm -rf "$tmp"
    echo
    if [ "$status" -eq 0 ]; then
        echo "package: $passed passed, 0 failed"
    else
        echo "package: $passed passed, 1 failed"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

tmp=$(mktemp -d /tmp/tolmar7-package-check.XXXXXX)
installed_packages >"$tmp/packages-before"
packages_in_state rc >"$tmp/configured-before"
: >"$tmp/added"
base_existed=no; exists "$base" && base_existed=yes
shared_existed=no; exists "$shared" && shared_existed=yes
if package_known; then
    echo "note: $package is installed already; the check replaces it and removes it at the end."
fi

# ---------------------------------------------------------------------------
step "Installing what the check needs"
tools=(desktop-file-utils appstream dpkg-dev file xvfb python3-xlib)
recording_added install_missing "${BUILD_PACKAGES[@]}" "${tools[@]}"

step "Building the package"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLMAR_BUILD_UI=ON \
    -DTOLMAR_BUILD_TESTS=OFF -DTOLMAR_BUILD_BENCH=OFF -DTOLMAR_SANITIZE=OFF -DCOMMON_APPDATA_DIR=/var/lib
cmake --build "$build" -j "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=${package}_${version}_$(dpkg --print-architecture).deb
rm -rf "${build:?}/_CPack_Packages" "${build:?}/$deb"
(cd "$build" && timeout 600 cpack -G DEB)
[ -f "$build/$deb" ] || fail "cpack made no $build/$deb"
ok "$deb built"

# ---------------------------------------------------------------------------
step "Checking the package's fields and files"
field() { dpkg-deb -f "$build/$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the project's is $version"
case "$(field Section)" in database | misc) ;; *) fail "Section is '$(field Section)'" ;; esac
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
ok "Package $package, Version $version, Section $(field Section)"
depends=$(field Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
    [[ $depends == *"$library "* || $depends == *"$library," || $depends == *"$library" ]] \
        || fail "Depends lacks $library: $depends"
done
ok "Depends (from the binary's libraries): $depends"
recommends=$(field Recommends)
for wanted in fonts-open-sans fonts-wine qt6-translations-l10n; do
    [[ $recommends == *"$wanted"* || $depends == *"$wanted"* ]] || fail "neither Depends nor Recommends has $wanted"
done
ok "Recommends: $recommends"

dpkg-deb --ctrl-tarfile "$build/$deb" | tar -tvf - >"$tmp/control-listing"
for script in postinst postrm; do
    grep -Eq "^-rwxr-xr-x .* \./$script$" "$tmp/control-listing" || fail "$script is missing or not executable"
done
ok "maintainer scripts postinst and postrm (0755)"

dpkg-deb -c "$build/$deb" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' | sort >"$tmp/data-listing"
if grep -q '^/var' "$tmp/data-listing"; then
    fail "the package carries /var (the shared folder belongs to postinst): $(grep '^/var' "$tmp/data-listing" | tr '\n' ' ')"
fi
ok "no /var in the package's files: the shared folder is postinst's"
files=("$program"
       "/usr/share/applications/$package.desktop"
       "/usr/share/icons/hicolor/16x16/apps/$package.png"
       "/usr/share/icons/hicolor/32x32/apps/$package.png"
       "/usr/share/icons/hicolor/48x48/apps/$package.png"
       "/usr/share/icons/hicolor/scalable/apps/$package.svg"
       "/usr/share/metainfo/$appstream_id.metainfo.xml")
for file in "${files[@]}"; do
    grep -qxF "$file" "$tmp/data-listing" || fail "the package lacks $file"
done
ok "the package holds the binary, desktop entry, 4 icons and the metainfo"

dpkg-deb -x "$build/$deb" "$tmp/root"
desktop-file-validate "$tmp/root/usr/share/applications/$package.desktop" >"$tmp/desktop-validate" 2>&1 \
    || { cat "$tmp/desktop-validate"; fail "desktop-file-validate"; }
[ ! -s "$tmp/desktop-validate" ] || { cat "$tmp/desktop-validate"; fail "desktop-file-validate has remarks"; }
ok "desktop-file-validate: no remarks"
grep -qx "Name=$window_title" "$tmp/root/usr/share/applications/$package.desktop" || fail "the desktop entry's Name"
grep -qx "Icon=$package" "$tmp/root/usr/share/applications/$package.desktop" || fail "the desktop entry's Icon"
ok "desktop entry: Name=$window_title, Icon=$package"
appstreamcli validate --no-net "$tmp/root/usr/share/metainfo/$appstream_id.metainfo.xml" \
    || fail "appstreamcli validate"
appstreamcli validate-tree --no-net "$tmp/root" || fail "appstreamcli validate-tree"
grep -q "<launchable type=\"desktop-id\">$package.desktop</launchable>" \
    "$tmp/root/usr/share/metainfo/$appstream_id.metainfo.xml" || fail "the metainfo does not launch $package.desktop"
grep -q "<release version=\"$version\"" "$tmp/root/usr/share/metainfo/$appstream_id.metainfo.xml" \
    || fail "the metainfo has no release $version"
ok "appstreamcli validate --no-net: $appstream_id, launchable $package.desktop, release $version"

# ---------------------------------------------------------------------------
step "Installing the package"
listing() { # the entries under a folder, with type, mode and owner
    if [ -d "$1" ]; then (cd "$1" && find . -mindepth 1 -printf '%y %m %u %p\n' | sort); fi
}
timeout 900 apt-get update -q >/dev/null
(cd "$build" && recording_added timeout 900 apt-get install "${apt_options[@]}" "./$deb")
[ "$(package_state)" = ii ] || fail "$package is not installed ($(package_state))"
ok "apt-get install ./$deb"

for file in "${files[@]}"; do
    [ -f "$file" ] || fail "$file is missing"
done
[ -x "$program" ] || fail "$program is not executable"
file -b "$program" | grep -q '^ELF 64-bit' || fail "$program: $(file -b "$program")"
for size in 16 32 48; do
    file -b "/usr/share/icons/hicolor/${size}x${size}/apps/$package.png" | grep -q "PNG image data, $size x $size," \
        || fail "the ${size}px icon: $(file -b "/usr/share/icons/hicolor/${size}x${size}/apps/$package.png")"
done
file -b "/usr/share/icons/hicolor/scalable/apps/$package.svg" | grep -q SVG || fail "the scalable icon is no SVG"
ok "installed: $program ($(file -b "$program" | cut -d, -f1)), desktop entry, icons 16/32/48 px + SVG, metainfo"

if [ "$shared_existed" = yes ] && [ -L "$shared" ]; then
    echo "   $shared is a link to $(readlink -f "$shared"); its mode is the administrator's"
else
    [ -d "$shared" ] || fail "$shared was not made"
    [ "$(stat -c '%a %U' "$shared")" = "1777 root" ] || fail "$shared is $(stat -c '%a %U' "$shared"), not 1777 root"
    ok "$shared exists, mode 1777"
fi
if [ "$base_existed" = no ]; then
    [ "$(stat -c '%a %U' "$base")" = "755 root" ] || fail "$base is $(stat -c '%a %U' "$base"), not 755 root"
    ok "$base made with mode 0755"
fi
if dpkg -S "$shared" >/dev/null 2>&1; then fail "dpkg owns $shared: removing the package would remove it"; fi
ok "dpkg does not own $shared"

if [ "$shared_existed" = no ]; then
    # A folder left with another mode (by hand, by an older install) is fixed
    # when the package is configured again.
    chmod 0755 "$shared"
    "/var/lib/dpkg/info/$package.postinst" configure "$version"
    [ "$(stat -c %a "$shared")" = 1777 ] || fail "postinst left $shared with mode $(stat -c %a "$shared")"
    ok "postinst configure turns mode 0755 of $shared back into 1777"
fi
listing "$base" >"$tmp/shared-installed"

# ---------------------------------------------------------------------------
# The program starts in a home of its own: only the per-user registry file and
# profile folders may appear there, and nothing may change in the shared folder.
new_home() {
    home=$tmp/$1
    mkdir -p "$home" "$tmp/runtime-$1"
    chmod 0700 "$tmp/runtime-$1"
    run_env=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home"
             XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
             XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
             XDG_RUNTIME_DIR="$tmp/runtime-$1")
}

# Waits until the program has been up for a while and sits idle in its event loop.
wait_idle() { # PID LOG
    for _ in $(seq 30); do
        alive "$1" || { cat "$2"; fail "the program ended at start"; }
        sleep 0.1
    done
    local hz before after
    hz=$(getconf CLK_TCK)
    before=$(cpu_ticks "$1")
    sleep 1
    alive "$1" || { cat "$2"; fail "the program ended at start"; }
    after=$(cpu_ticks "$1")
    [ $((after - before)) -le $((hz / 4)) ] || fail "the program is busy, not idle ($((after - before)) ticks in 1 s)"
    [ "$(process_field "$1" 1)" = S ] || fail "the program is not waiting for events (state $(process_field "$1" 1))"
}

wait_exit() { # PID SECONDS: sets exit_status
    for _ in $(seq $(($2 * 10))); do alive "$1" || break; sleep 0.1; done
    alive "$1" && fail "the program did not end within $2 s"
    exit_status=0
    wait "$1" || exit_status=$?
    app_pid=
}

check_home_and_shared() { # RUN
    local stray
    stray=$(listing "$home" | awk '{ print $NF }' |
        grep -Ev '^\./\.config(/Tolmar7(/registry\.reg)?)?$' |
        grep -Ev '^\./\.local(/share(/Tolmar7(/Tolmar7Connections(/[^/]+)?)?)?)?$' || true)
    [ -z "$stray" ] || fail "$1 left in its home: $(echo "$stray" | tr '\n' ' ')"
    ok "$1: nothing in the home but the registry and profile folders ($(listing "$home" | wc -l) entries)"
    listing "$base" | diff "$tmp/shared-installed" - || fail "$1 changed $base"
    ok "$1: $base unchanged"
}

step "Starting the installed program on Qt's offscreen platform"
new_home home-offscreen
"${run_env[@]}" QT_QPA_PLATFORM=offscreen "$program" >"$tmp/offscreen.log" 2>&1 &
app_pid=$!
wait_idle "$app_pid" "$tmp/offscreen.log"
ok "offscreen: up and idle"
# The offscreen platform has no way to ask a window to close; the program ends
# on SIGTERM as any Qt program does, without running its cleanup.
kill -TERM "$app_pid"
wait_exit "$app_pid" 10
[ "$exit_status" -eq 0 ] || [ "$exit_status" -eq 143 ] \
    || { cat "$tmp/offscreen.log"; fail "offscreen: SIGTERM ended it with status $exit_status"; }
ok "offscreen: SIGTERM ends it (status $exit_status)"
[ ! -s "$tmp/offscreen.log" ] || { echo "   its output:"; sed 's/^/     /' "$tmp/offscreen.log"; }
check_home_and_shared offscreen

step "Starting the installed program under a virtual X server and closing its window"
# Finds the program's windows by its process id and asks one to close as a
# window manager does when the user clicks the close button (WM_DELETE_WINDOW).
cat >"$tmp/x11.py" <<'EOF'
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
EOF
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 150); do [ -s "$tmp/display" ] && break; alive "$xvfb_pid" || break; sleep 0.1; done
[ -s "$tmp/display" ] || { cat "$tmp/xvfb.log"; fail "Xvfb did not start"; }
display=":$(head -n1 "$tmp/display")"
x11() { timeout 60 env -i PATH=/usr/bin:/bin DISPLAY="$display" python3 "$tmp/x11.py" "$@"; }

new_home home-x11
"${run_env[@]}" DISPLAY="$display" QT_QPA_PLATFORM=xcb "$program" >"$tmp/x11.log" 2>&1 &
app_pid=$!
windows=$(x11 wait "$app_pid" 20) || { cat "$tmp/x11.log"; fail "no window of the program appeared on $display"; }
[ "$(echo "$windows" | wc -l)" -eq 1 ] || fail "more than the main window is up (a message box?): $windows"
[ "$(echo "$windows" | cut -f2)" = "$window_title" ] || fail "the window is titled '$(echo "$windows" | cut -f2)'"
wait_idle "$app_pid" "$tmp/x11.log"
ok "X11: the window '$window_title' is up and the program idle"
x11 close "$(echo "$windows" | cut -f1)"
wait_exit "$app_pid" 10
[ "$exit_status" -eq 0 ] || { cat "$tmp/x11.log"; fail "X11: closing the window ended it with status $exit_status"; }
ok "X11: a close request (WM_DELETE_WINDOW) ends it with status 0"
[ ! -s "$tmp/x11.log" ] || { echo "   its output:"; sed 's/^/     /' "$tmp/x11.log"; }
check_home_and_shared X11
stop "$xvfb_pid"
xvfb_pid=

# ---------------------------------------------------------------------------
step "Removing the package"
timeout 600 apt-get remove "${apt_options[@]}" "$package"
[ ! -e "$program" ] || fail "$program is still there after remove"
[ -d "$shared" ] || fail "remove took $shared away"
[ "$shared_existed" = yes ] || [ "$(stat -c %a "$shared")" = 1777 ] || fail "remove changed the mode of $shared"
listing "$base" | diff "$tmp/shared-installed" - || fail "remove changed $base"
ok "apt-get remove: the program is gone, $shared and its contents stay"
timeout 600 apt-get purge "${apt_options[@]}" "$package"
! package_known || fail "$package is still known to dpkg ($(package_state))"
[ -d "$shared" ] || fail "purge took $shared away"
listing "$base" | diff "$tmp/shared-installed" - || fail "purge changed $base"
ok "apt-get purge: $shared and its contents stay"
