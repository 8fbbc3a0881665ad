#!/usr/bin/env bash
# Builds the two Debian packages and checks them: their fields and files, the
# desktop and software-centre entries, the maintainer script's rules for the
# shared profile folder (made with mode 1777 on install, its mode kept on
# upgrade, a folder above it that is not root's refused), the command line
# installed and working on a Debian without Qt (a minimal debootstrap root),
# both packages installed here, the command line run as a user, the window
# started on Qt's offscreen platform (where SIGTERM must end it with status
# 0), under a virtual X server (where it must close cleanly when asked to as a
# window manager asks) and natively under a headless Wayland compositor, and
# the packages removed and purged with the profiles left in place.
#
# Run as root on Debian 12. It leaves the machine as it found it, but for the
# build folder build-pkg (which also keeps the minimal root's packages for the
# next run): the packages it installed are purged at the end
# (TOLMAR_CHECK_KEEP_PACKAGES=1 keeps them), and so are ours.
#
# Each step is a function; main() runs them in order. A new check is a new
# function and a line in main().
set -euo pipefail

# shellcheck source=packaging/lib.sh
source "$(dirname "$0")/lib.sh"   # and works from the top of the tree
bounded "$@"
require_root

cli=/usr/bin/tolmar7-connections
program=/usr/bin/tolmar7-connection-editor
appstream_id=org.tolmar7.ConnectionEditor
window_title="Редактор соединений"
app_pid=
xvfb_pid=
chroot_root=

# ---- Helpers -----------------------------------------------------------------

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

listing() { # the entries under a folder, with type, mode and owner
    if [ -d "$1" ]; then (cd "$1" && find . -mindepth 1 -printf '%y %m %u %p\n' | sort); fi
}

field() { dpkg-deb -f "$1" "$2"; } # DEB FIELD
has_dependency() { # LIST NAME: NAME is one of the comma-separated LIST
    [[ ", $1," == *", $2 "* || ", $1," == *", $2,"* ]]
}
contents() { # DEB: its files, as absolute paths
    dpkg-deb -c "$1" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' | sort
}

# A home of its own for each run of an installed program: only the per-user
# registry file and profile folders may appear there.
new_home() {
    home=$tmp/$1
    mkdir -p "$home" "$tmp/runtime-$1"
    chmod 0700 "$tmp/runtime-$1"
    run_env=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home"
             XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
             XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
             XDG_RUNTIME_DIR="$tmp/runtime-$1")
}

cleanup() {
    local status=$?
    set +e
    trap - EXIT TERM INT
    stop "$app_pid"
    stop "$xvfb_pid"
    step "Cleaning up"
    remove_chroot
    restore_machine
    [ -z "${tmp:-}" ] || rm -rf "$tmp"
    echo
    if [ "$status" -eq 0 ]; then
        echo "package: $passed passed, 0 failed"
    else
        echo "package: $passed passed, 1 failed"
    fi
    exit "$status"
}

# ---- Steps -------------------------------------------------------------------

prepare() {
    tmp=$(mktemp -d /tmp/tolmar7-package-check.XXXXXX)
    chmod 0755 "$tmp"
    record_machine
    local name
    for name in tolmar7-connections tolmar7-connection-editor; do
        if known "$name"; then
            echo "note: $name is installed already; the check replaces it and removes it at the end."
        fi
    done
    step "Installing what the check needs"
    local tools=(desktop-file-utils appstream dpkg-dev file xvfb python3-xlib debootstrap man-db weston)
    recording_added install_missing "${BUILD_PACKAGES[@]}" "${tools[@]}"
}

build() {
    step "Building the packages"
    build_packages
    ok "$(basename "$connections_deb") and $(basename "$editor_deb") built from one CPack run"
}

check_connections_package() {
    step "Checking tolmar7-connections: fields and files"
    local deb=$connections_deb depends
    [ "$(field "$deb" Package)" = tolmar7-connections ] || fail "Package is '$(field "$deb" Package)'"
    [ "$(field "$deb" Version)" = "$version" ] || fail "Version is '$(field "$deb" Version)', the project's is $version"
    [ -n "$(field "$deb" Maintainer)" ] || fail "no Maintainer"
    depends=$(field "$deb" Depends)
    for library in libc6 libstdc++6; do
        has_dependency "$depends" "$library" || fail "Depends lacks $library: $depends"
    done
    [[ $depends != *qt* && $depends != *Qt* ]] || fail "the command line depends on Qt: $depends"
    ok "Package tolmar7-connections $version, Depends (from its binary): $depends"

    dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - >"$tmp/control-listing"
    for script in postinst postrm; do
        grep -Eq "^-rwxr-xr-x .* \./$script$" "$tmp/control-listing" || fail "$script is missing or not executable"
    done
    ok "maintainer scripts postinst and postrm (0755)"

    contents "$deb" >"$tmp/connections-files"
    for file in "$cli" /usr/share/man/man1/tolmar7-connections.1.gz \
                /usr/share/bash-completion/completions/tolmar7-connections; do
        grep -qxF "$file" "$tmp/connections-files" || fail "the package lacks $file"
    done
    ! grep -q '^/var' "$tmp/connections-files" || fail "the package carries /var (the shared folder is postinst's)"
    ok "the command line, its manual page and bash completion; no /var (the shared folder is postinst's)"

    dpkg-deb -x "$deb" "$tmp/connections-root"
    MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$tmp/connections-root/usr/share/man/man1/tolmar7-connections.1.gz" \
        >"$tmp/manual" 2>"$tmp/manual-warnings" || fail "man cannot show the manual page"
    [ ! -s "$tmp/manual-warnings" ] || { cat "$tmp/manual-warnings"; fail "man warns about the manual page"; }
    for text in "apply" "--prune" "tolmar7-connections/1" "/var/lib/Tolmar7/Tolmar7Connections"; do
        grep -qF -- "$text" "$tmp/manual" || fail "the manual page does not mention $text"
    done
    ok "the manual page renders without warnings and documents the commands, the bundle and the folder"
}

check_editor_package() {
    step "Checking tolmar7-connection-editor: fields and files"
    local deb=$editor_deb depends recommends
    [ "$(field "$deb" Package)" = tolmar7-connection-editor ] || fail "Package is '$(field "$deb" Package)'"
    [ "$(field "$deb" Version)" = "$version" ] || fail "Version is '$(field "$deb" Version)'"
    case "$(field "$deb" Section)" in database | misc) ;; *) fail "Section is '$(field "$deb" Section)'" ;; esac
    depends=$(field "$deb" Depends)
    has_dependency "$depends" "tolmar7-connections (= $version)" \
        || fail "Depends lacks tolmar7-connections (= $version): $depends"
    for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
        has_dependency "$depends" "$library" || fail "Depends lacks $library: $depends"
    done
    ok "Depends: $depends"
    recommends=$(field "$deb" Recommends)
    for wanted in fonts-open-sans fonts-wine qt6-translations-l10n; do
        [[ $recommends == *"$wanted"* ]] || fail "Recommends lacks $wanted"
    done
    ok "Recommends: $recommends"

    contents "$deb" >"$tmp/editor-files"
    editor_files=("$program"
                  "/usr/share/applications/tolmar7-connection-editor.desktop"
                  "/usr/share/icons/hicolor/16x16/apps/tolmar7-connection-editor.png"
                  "/usr/share/icons/hicolor/32x32/apps/tolmar7-connection-editor.png"
                  "/usr/share/icons/hicolor/48x48/apps/tolmar7-connection-editor.png"
                  "/usr/share/icons/hicolor/scalable/apps/tolmar7-connection-editor.svg"
                  "/usr/share/metainfo/$appstream_id.metainfo.xml")
    for file in "${editor_files[@]}"; do
        grep -qxF "$file" "$tmp/editor-files" || fail "the package lacks $file"
    done
    ! grep -q '^/var' "$tmp/editor-files" || fail "the editor's package carries /var"
    if comm -12 "$tmp/connections-files" "$tmp/editor-files" | grep -v '^/usr\(/share\(/doc\)\?\|/bin\)\?$' | grep -q .; then
        fail "both packages hold $(comm -12 "$tmp/connections-files" "$tmp/editor-files" | tr '\n' ' ')"
    fi
    ok "the window, its desktop entry, 4 icons and the metainfo; no file of the command line's"
}

check_desktop_entries() {
    step "Checking the desktop and software-centre entries"
    dpkg-deb -x "$editor_deb" "$tmp/editor-root"
    local desktop=$tmp/editor-root/usr/share/applications/tolmar7-connection-editor.desktop
    local metainfo=$tmp/editor-root/usr/share/metainfo/$appstream_id.metainfo.xml
    desktop-file-validate "$desktop" >"$tmp/desktop-validate" 2>&1 || { cat "$tmp/desktop-validate"; fail "desktop-file-validate"; }
    [ ! -s "$tmp/desktop-validate" ] || { cat "$tmp/desktop-validate"; fail "desktop-file-validate has remarks"; }
    grep -qx "Name=$window_title" "$desktop" || fail "the desktop entry's Name"
    grep -qx "Icon=tolmar7-connection-editor" "$desktop" || fail "the desktop entry's Icon"
    ok "desktop-file-validate: no remarks; Name=$window_title"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
    appstreamcli validate-tree --no-net "$tmp/editor-root" || fail "appstreamcli validate-tree"
    grep -q '<launchable type="desktop-id">tolmar7-connection-editor.desktop</launchable>' "$metainfo" \
        || fail "the metainfo does not launch the desktop entry"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
    ok "appstreamcli validate --no-net: $appstream_id, release $version"
}

# The package's postinst, run on a folder of the check's own in place of
# /var/lib: what it makes, what it keeps, and what it refuses.
check_postinst_rules() {
    step "Checking the maintainer script's rules for the shared folder"
    local script=$tmp/postinst-copy place
    dpkg-deb -e "$connections_deb" "$tmp/connections-control"
    grep -q '^base="/var/lib/Tolmar7"$' "$tmp/connections-control/postinst" || fail "postinst does not name /var/lib/Tolmar7"
    postinst_on() { # CASE: runs the copy on $tmp/postinst/CASE/Tolmar7
        place=$tmp/postinst/$1
        sed "s|^base=.*|base=\"$place/Tolmar7\"|" "$tmp/connections-control/postinst" >"$script"
        sh "$script" configure "$version" >"$tmp/postinst.out" 2>&1
    }
    fresh() { rm -rf "$tmp/postinst/$1"; mkdir -p "$tmp/postinst/$1"; echo "$tmp/postinst/$1"; }

    place=$(fresh new)
    postinst_on new || { cat "$tmp/postinst.out"; fail "postinst on an empty place"; }
    [ "$(stat -c '%a %U' "$place/Tolmar7")" = "755 root" ] || fail "Tolmar7 made as $(stat -c '%a %U' "$place/Tolmar7")"
    [ "$(stat -c '%a %U' "$place/Tolmar7/Tolmar7Connections")" = "1777 root" ] || fail "the shared folder made as $(stat -c '%a %U' "$place/Tolmar7/Tolmar7Connections")"
    ok "a new install makes Tolmar7 (0755) and Tolmar7Connections (1777), root's"
    chmod 0750 "$place/Tolmar7/Tolmar7Connections"
    postinst_on new || { cat "$tmp/postinst.out"; fail "postinst on an upgrade"; }
    [ "$(stat -c %a "$place/Tolmar7/Tolmar7Connections")" = 750 ] || fail "an upgrade reset the administrator's mode 0750"
    ok "an upgrade keeps the mode an administrator gave the shared folder (0750)"

    local refused
    for refused in link other-owner others-write not-a-folder shared-not-a-folder; do
        place=$(fresh "$refused")
        case $refused in
            link) mkdir "$place/elsewhere"; ln -s elsewhere "$place/Tolmar7" ;;
            other-owner) install -d -m 0755 -o nobody "$place/Tolmar7" ;;
            others-write) install -d -m 0777 "$place/Tolmar7" ;;
            not-a-folder) touch "$place/Tolmar7" ;;
            shared-not-a-folder) install -d -m 0755 "$place/Tolmar7"; touch "$place/Tolmar7/Tolmar7Connections" ;;
        esac
        listing "$place" >"$tmp/postinst-before"
        if postinst_on "$refused"; then fail "postinst accepted: $refused"; fi
        grep -q "dpkg --configure tolmar7-connections" "$tmp/postinst.out" || { cat "$tmp/postinst.out"; fail "no way out told for $refused"; }
        listing "$place" | diff "$tmp/postinst-before" - || fail "postinst changed the place it refused ($refused)"
    done
    ok "refused, with the fix told and nothing changed: Tolmar7 a link, not root's, writable by others, not a folder; Tolmar7Connections not a folder"
}

remove_chroot() {
    [ -n "$chroot_root" ] && [ -d "$chroot_root" ] || return 0
    # debootstrap mounts /proc and /sys inside while it works; never remove through a mount.
    findmnt -rn -o TARGET | grep -F "$chroot_root/" | sort -r | xargs -r umount -l || true
    rm -rf --one-file-system "$chroot_root"
    chroot_root=
}

# A minimal Debian (debootstrap's minbase: no Qt, no X, nothing graphic):
# the command line's package must install there with dpkg alone, its
# dependencies being met already, and work.
check_without_qt() {
    step "Installing the command line on a minimal Debian without Qt"
    local suite mirror cache
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{ print $2 }' | grep '/debian/\?$' | head -n1 || true)
    mirror=${mirror:-http://deb.debian.org/debian}
    cache=$PWD/$pkg_build/minbase-$suite-$(dpkg --print-architecture).tgz
    chroot_root=$tmp/minbase
    if [ ! -f "$cache" ]; then
        timeout 900 debootstrap --variant=minbase --make-tarball="$cache.part" "$suite" "$tmp/tarball-work" "$mirror" \
            >"$tmp/debootstrap.log" 2>&1 || { tail -20 "$tmp/debootstrap.log"; fail "debootstrap could not fetch $suite from $mirror"; }
        mv "$cache.part" "$cache"
        rm -rf "$tmp/tarball-work"
    fi
    timeout 900 debootstrap --variant=minbase --unpack-tarball="$cache" "$suite" "$chroot_root" "$mirror" \
        >"$tmp/debootstrap.log" 2>&1 || { tail -20 "$tmp/debootstrap.log"; fail "debootstrap $suite"; }
    ! chroot "$chroot_root" dpkg-query -W 'libqt6*' 2>/dev/null | grep -q . || fail "the minimal root has Qt"
    ok "minimal $suite root made (debootstrap --variant=minbase): no Qt library installed"

    cp "$connections_deb" "$chroot_root/tmp/"
    chroot "$chroot_root" dpkg -i "/tmp/$(basename "$connections_deb")" >"$tmp/chroot-dpkg.log" 2>&1 \
        || { cat "$tmp/chroot-dpkg.log"; fail "dpkg -i in the minimal root"; }
    [ "$(stat -c '%a %U' "$chroot_root/var/lib/Tolmar7/Tolmar7Connections")" = "1777 root" ] \
        || fail "postinst in the minimal root made $(stat -c '%a %U' "$chroot_root/var/lib/Tolmar7/Tolmar7Connections")"
    ok "dpkg -i tolmar7-connections: its dependencies were there; postinst made the shared folder (1777)"
    chroot "$chroot_root" ldd "$cli" >"$tmp/chroot-ldd" || fail "ldd $cli"
    ! grep -Eq 'Qt|not found' "$tmp/chroot-ldd" || { cat "$tmp/chroot-ldd"; fail "the command line wants libraries the root lacks, or Qt"; }
    local in_root=(chroot --userspec=nobody:nogroup "$chroot_root" env -i PATH=/usr/bin:/bin HOME=/tmp/home LANG=C.UTF-8)
    mkdir -p "$chroot_root/tmp/home" && chown nobody:nogroup "$chroot_root/tmp/home"
    "${in_root[@]}" "$cli" add Office --scheme MAIN --server app:211 >/dev/null || fail "add as nobody in the minimal root"
    "${in_root[@]}" "$cli" activate Office >/dev/null || fail "activate as nobody in the minimal root"
    [ "$("${in_root[@]}" "$cli" list)" = "$(printf '   СОЕДИНЕНИЕ  СХЕМА  СЕРВЕР\n*  Office      MAIN   app:211')" ] \
        || fail "list in the minimal root: $("${in_root[@]}" "$cli" list)"
    ok "as nobody there: add, activate and list in the shared folder; ldd finds every library, none of Qt's"
    remove_chroot
}

install_packages() {
    step "Installing both packages here"
    timeout 900 apt-get update -q >/dev/null
    recording_added timeout 900 apt-get install "${apt_options[@]}" "./$connections_deb" "./$editor_deb"
    for name in tolmar7-connections tolmar7-connection-editor; do
        [ "$(state_of "$name")" = ii ] || fail "$name is not installed ($(state_of "$name"))"
    done
    ok "apt-get install of both .deb files"
    for file in "${editor_files[@]}" "$cli"; do
        [ -f "$file" ] || fail "$file is missing"
    done
    file -b "$program" | grep -q '^ELF 64-bit' || fail "$program: $(file -b "$program")"
    for size in 16 32 48; do
        file -b "/usr/share/icons/hicolor/${size}x${size}/apps/tolmar7-connection-editor.png" | grep -q "PNG image data, $size x $size," \
            || fail "the ${size}px icon"
    done
    ok "installed: both programs, desktop entry, icons 16/32/48 px + SVG, metainfo"

    if [ "$shared_existed" = yes ] && [ -L "$shared" ]; then
        echo "   $shared is a link to $(readlink -f "$shared"); its mode is the administrator's"
    elif [ "$shared_existed" = yes ]; then
        echo "   $shared was there before: its mode ($(stat -c %a "$shared")) is kept"
    else
        [ "$(stat -c '%a %U' "$shared")" = "1777 root" ] || fail "$shared is $(stat -c '%a %U' "$shared"), not 1777 root"
        ok "$shared made, mode 1777"
    fi
    if dpkg -S "$shared" >/dev/null 2>&1; then fail "dpkg owns $shared: removing a package would remove it"; fi
    ok "dpkg does not own $shared"
    listing "$base" >"$tmp/shared-installed"
}

check_installed_command_line() {
    step "Running the installed command line as a user"
    new_home home-cli
    chown nobody:nogroup "$home"
    local as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${run_env[@]}")
    local folder=$tmp/profiles
    install -d -m 1777 "$folder"
    [ "$("${as_user[@]}" "$cli" --version)" = "tolmar7-connections $version" ] || fail "--version"
    "${as_user[@]}" "$cli" list >/dev/null || fail "list of $shared"
    "${as_user[@]}" "$cli" --folder "$folder" add Office --scheme MAIN --server app:211 >/dev/null || fail "add"
    "${as_user[@]}" "$cli" --folder "$folder" export -o "$home/bundle.json" || fail "export"
    "${as_user[@]}" "$cli" --folder "$folder" apply "$home/bundle.json" --json | grep -q '"changed": false' \
        || fail "apply of the folder's own bundle changed something"
    local status=0
    "${as_user[@]}" "$cli" --folder "$folder" show Nope >/dev/null 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "show of an unknown connection ended with $status, not 1"
    ok "as nobody: --version, list of the shared folder, add, export, apply (no change), exit status 1 for an unknown name"
    [ "$(stat -c %U "$folder/Office.ini")" = nobody ] || fail "the profile is not the user's"
    (cd / && LC_ALL=C.UTF-8 MANWIDTH=80 man tolmar7-connections 2>/dev/null | grep -q 'tolmar7-connections/1') || fail "man tolmar7-connections"
    ok "man tolmar7-connections finds the installed page"
    # Debian's bash-completion loads /usr/share/bash-completion/completions/<command> when the command is completed.
    bash -c 'source /usr/share/bash-completion/completions/tolmar7-connections
             COMP_WORDS=(tolmar7-connections ap); COMP_CWORD=1; _tolmar7_connections
             [ "${COMPREPLY[*]}" = apply ]' || fail "the installed bash completion"
    ok "the installed bash completion completes 'ap' to 'apply'"
    listing "$base" | diff "$tmp/shared-installed" - || fail "the command line changed $base"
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

check_editor_offscreen() {
    step "Starting the installed window on Qt's offscreen platform"
    new_home home-offscreen
    "${run_env[@]}" QT_QPA_PLATFORM=offscreen "$program" >"$tmp/offscreen.log" 2>&1 &
    app_pid=$!
    wait_idle "$app_pid" "$tmp/offscreen.log"
    ok "offscreen: up and idle"
    # The offscreen platform has no way to ask a window to close; SIGTERM (what
    # a desktop sends at log-out) must end it as closing the window does.
    kill -TERM "$app_pid"
    wait_exit "$app_pid" 10
    [ "$exit_status" -eq 0 ] || { cat "$tmp/offscreen.log"; fail "offscreen: SIGTERM ended it with status $exit_status"; }
    ok "offscreen: SIGTERM ends it with status 0"
    [ ! -s "$tmp/offscreen.log" ] || { echo "   its output:"; sed 's/^/     /' "$tmp/offscreen.log"; }
    check_home_and_shared offscreen
}

check_editor_x11() {
    step "Starting the installed window under a virtual X server and closing it"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 150); do [ -s "$tmp/display" ] && break; alive "$xvfb_pid" || break; sleep 0.1; done
    [ -s "$tmp/display" ] || { cat "$tmp/xvfb.log"; fail "Xvfb did not start"; }
    local display windows
    display=":$(head -n1 "$tmp/display")"
    x11() { timeout 60 env -i PATH=/usr/bin:/bin DISPLAY="$display" python3 "$PWD/packaging/x11-window.py" "$@"; }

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
}

check_editor_wayland() {
    step "Starting the installed window natively on Wayland (headless Weston)"
    bash packaging/check-wayland.sh "$program"
    ok "Wayland: the window is drawn on Qt's wayland platform; SIGTERM ends it with status 0"
}

check_removal() {
    step "Removing the packages"
    timeout 600 apt-get remove "${apt_options[@]}" tolmar7-connection-editor >/dev/null
    [ ! -e "$program" ] || fail "$program is still there after remove"
    "$cli" --version >/dev/null || fail "the command line went with the window"
    ok "apt-get remove tolmar7-connection-editor: the window is gone, the command line stays"
    timeout 600 apt-get remove "${apt_options[@]}" tolmar7-connections >/dev/null
    [ ! -e "$cli" ] || fail "$cli is still there after remove"
    [ -d "$shared" ] || fail "remove took $shared away"
    listing "$base" | diff "$tmp/shared-installed" - || fail "remove changed $base"
    ok "apt-get remove tolmar7-connections: $shared and its contents stay"
    # The window's package has no maintainer scripts: dpkg forgets it on remove.
    ! known tolmar7-connection-editor || fail "tolmar7-connection-editor is still known to dpkg after remove"
    timeout 600 apt-get purge "${apt_options[@]}" tolmar7-connections >/dev/null
    ! known tolmar7-connections || fail "tolmar7-connections is still known to dpkg ($(state_of tolmar7-connections))"
    [ -d "$shared" ] || fail "purge took $shared away"
    listing "$base" | diff "$tmp/shared-installed" - || fail "purge changed $base"
    ok "apt-get purge: $shared and its contents stay"
}

main() {
    trap cleanup EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    prepare
    build
    check_connections_package
    check_editor_package
    check_desktop_entries
    check_postinst_rules
    check_without_qt
    install_packages
    check_installed_command_line
    check_editor_offscreen
    check_editor_x11
    check_editor_wayland
    check_removal
}

main "$@"
