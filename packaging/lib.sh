# Shared by the checks that install things on this machine (packaging/check.sh,
# packaging/ansible/check.sh): building the packages, noting which Debian
# packages a check installs so that it removes exactly those again, and the
# shared profile folder it may leave behind. Sourced, not run.
# shellcheck shell=bash

# The check itself, for bounded() to run it again; then the top of the tree,
# whatever the caller's working folder.
check_script=$(realpath "$0")
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# shellcheck source=scripts/packages.sh
source scripts/packages.sh

# The whole check runs bounded: a hang anywhere ends it (and its EXIT trap
# cleans up). Call first, with the check's arguments.
bounded() {
    if [ -z "${TOLMAR_CHECK_BOUNDED:-}" ]; then
        export TOLMAR_CHECK_BOUNDED=1
        exec timeout --kill-after=600 "${TOLMAR_CHECK_TIMEOUT:-2400}" bash "$check_script" "$@"
    fi
}

export DEBIAN_FRONTEND=noninteractive
apt_options=(-y -q -o DPkg::Lock::Timeout=300)
pkg_build=build-pkg
base=/var/lib/Tolmar7
shared=$base/Tolmar7Connections

require_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "$0: run as root (it installs and removes packages)" >&2
        exit 1
    fi
}

step() { printf '\n== %s\n' "$*"; }
passed=0
ok() { printf '   ok: %s\n' "$*"; passed=$((passed + 1)); }
fail() { printf '   FAILED: %s\n' "$*" >&2; exit 1; }
exists() { [ -e "$1" ] || [ -L "$1" ]; }

# ---- Packages installed and taken away again --------------------------------

packages_in_state() { # ii: installed, rc: only configuration files left
    dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk -v state="$1" '$1 == state { print $2 }' | sort
}
installed_packages() { packages_in_state ii; }
state_of() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | tr -d ' ' || true; }
known() { case "$(state_of "$1")" in "" | un) return 1 ;; *) return 0 ;; esac; }

# Notes what is installed now, and where the shared folder stands; `tmp` must
# be a fresh temporary folder. Call once, before installing anything.
record_machine() {
    installed_packages >"$tmp/packages-before"
    packages_in_state rc >"$tmp/configured-before"
    : >"$tmp/added"
    base_existed=no
    if exists "$base"; then base_existed=yes; fi
    shared_existed=no
    if exists "$shared"; then shared_existed=yes; fi
}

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

# Puts the machine back as record_machine found it: our own packages purged,
# what the check installed taken away, the folders it made removed when empty
# (so that a profile someone saved meanwhile is never lost).
restore_machine() {
    [ -n "${tmp:-}" ] && [ -f "$tmp/packages-before" ] || return 0
    local name
    for name in tolmar7-connection-editor tolmar7-connections; do
        if known "$name" && ! grep -qxF "$name" "$tmp/packages-before"; then
            apt-get purge "${apt_options[@]}" "$name" >/dev/null
        fi
    done
    if [ "${shared_existed:-yes}" = no ] && [ -d "$shared" ] && [ ! -L "$shared" ]; then
        rmdir "$shared" || echo "   kept $shared: it is not empty"
    fi
    if [ "${base_existed:-yes}" = no ] && [ -d "$base" ] && [ ! -L "$base" ]; then
        rmdir "$base" || echo "   kept $base: it is not empty"
    fi
    # An install cut short still counts what it managed to add.
    [ ! -f "$tmp/installing" ] || installed_packages | comm -13 "$tmp/snapshot" - >>"$tmp/added"
    local added=() purge=() remove=()
    mapfile -t added < <(sort -u "$tmp/added" | grep -vx 'tolmar7-connect\(ions\|ion-editor\)\(:.*\)\?' |
        comm -12 - <(installed_packages))
    if [ ${#added[@]} -gt 0 ] && [ "${TOLMAR_CHECK_KEEP_PACKAGES:-0}" != 1 ]; then
        # Those that had only their configuration files left before go back
        # to that; the others are purged.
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
}

# ---- The packages ------------------------------------------------------------

# Builds both packages into $pkg_build (Release, no tests); sets `version`,
# `connections_deb` and `editor_deb` (paths).
build_packages() {
    cmake -S . -B "$pkg_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLMAR_BUILD_UI=ON \
        -DTOLMAR_BUILD_TESTS=OFF -DTOLMAR_BUILD_BENCH=OFF -DTOLMAR_SANITIZE=OFF -DCOMMON_APPDATA_DIR=/var/lib
    cmake --build "$pkg_build" -j "$(nproc)"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$pkg_build/CMakeCache.txt")
    local arch
    arch=$(dpkg --print-architecture)
    connections_deb=$pkg_build/tolmar7-connections_${version}_$arch.deb
    editor_deb=$pkg_build/tolmar7-connection-editor_${version}_$arch.deb
    rm -rf "${pkg_build:?}/_CPack_Packages" "$connections_deb" "$editor_deb"
    (cd "$pkg_build" && timeout 600 cpack -G DEB)
    [ -f "$connections_deb" ] || fail "cpack made no $connections_deb"
    [ -f "$editor_deb" ] || fail "cpack made no $editor_deb"
}
