#!/usr/bin/env bash
# Runs the playbook of the README's "Many machines" against this machine, as
# CI does (ansible-playbook -i localhost, -c local), twice: the first run
# installs tolmar7-connections and applies a bundle (with --prune: a stray
# profile goes) and must report changes; the second must report none and
# leave every file byte for byte as it was. The bundle is applied to a
# folder of the check's own, and the pointer lives in a home of its own.
#
# Run as root on Debian 12; it puts the machine back as it found it (the
# package, Ansible and what they pulled in are removed again), but for the
# build folder build-pkg.
set -euo pipefail

# shellcheck source=packaging/lib.sh
source "$(dirname "$0")/../lib.sh"   # and works from the top of the tree
bounded "$@"
require_root

playbook=$PWD/packaging/ansible/playbook.yml
copied_deb=

cleanup() {
    local status=$?
    set +e
    trap - EXIT TERM INT
    step "Cleaning up"
    [ -z "$copied_deb" ] || [ "${copied_existed:-yes}" = yes ] || rm -f "$copied_deb"
    restore_machine
    [ -z "${tmp:-}" ] || rm -rf "$tmp"
    echo
    echo "playbook: $passed passed, $([ "$status" -eq 0 ] && echo 0 || echo 1) failed"
    exit "$status"
}

# What one run of the playbook did, from its recap and task lines: the
# number of changed and of failed tasks, and whether the apply task changed
# anything (true, false, or missing when it did not run).
summarize() { # OUTPUT
    awk '
        /^TASK \[/ { task = $0 }
        task ~ /^TASK \[Apply the bundle\]/ && /^(ok|changed): \[localhost\]/ {
            applied = $1 == "changed:" ? "true" : "false"
        }
        /^localhost +:/ { for (i = 3; i <= NF; i++) { split($i, kv, "="); count[kv[1]] = kv[2] } }
        END { print count["changed"] + 0, count["failed"] + count["unreachable"], applied ? applied : "missing" }
    ' "$1"
}

run_playbook() { # NAME
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME="$tmp/home" \
        ANSIBLE_NOCOLOR=1 ANSIBLE_LOCAL_TEMP="$tmp/ansible-local" \
        ansible-playbook -i localhost, -c local "$playbook" -e "@$tmp/vars.json" >"$tmp/$1.log" 2>&1 \
        || { cat "$tmp/$1.log"; fail "ansible-playbook ($1)"; }
    read -r changed failed applied < <(summarize "$tmp/$1.log")
}

# Every file the play may touch: the profiles, the pointer, the shared
# folder, the copied package, with their bytes and modes.
fingerprint() {
    local paths=("$folder" "$tmp/home/.config" "$base" "$copied_deb")
    find "${paths[@]}" -printf '%y %m %u %p\n' 2>/dev/null | sort
    find "${paths[@]}" -type f -exec sha256sum {} + 2>/dev/null | sort
    dpkg-query -W -f='${Package} ${Version} ${db:Status-Abbrev}\n' tolmar7-connections
}

main() {
    trap cleanup EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    tmp=$(mktemp -d /tmp/tolmar7-playbook-check.XXXXXX)
    chmod 0755 "$tmp"
    record_machine
    if known tolmar7-connections; then
        echo "note: tolmar7-connections is installed already; the check replaces it and removes it at the end."
    fi

    step "Installing Ansible and what the build needs"
    # python3-apt: the apt module's own need, which it would otherwise install unrecorded.
    recording_added install_missing ansible-core python3-apt "${BUILD_PACKAGES[@]}"
    ok "ansible-playbook $(ansible-playbook --version | head -n1 | awk '{ print $NF }' | tr -d ']')"

    step "Building the packages"
    build_packages
    copied_deb=/var/cache/$(basename "$connections_deb")
    copied_existed=no
    if exists "$copied_deb"; then copied_existed=yes; fi
    ok "$(basename "$connections_deb")"

    step "A bundle, and a folder holding a connection it lacks"
    folder=$tmp/profiles
    install -d -m 1777 "$folder"
    mkdir -p "$tmp/home"
    printf '[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=old:1\r\nEventEvAddr=\r\nEventPort=\r\nSchemeName=OLD\r\n' \
        >"$folder/Stray.ini"
    cat >"$tmp/bundle.json" <<'JSON'
{"format": "tolmar7-connections/1", "connections": [
  {"name": "Office", "scheme": "MAIN", "server": "app1:211", "event_address": "ev1", "event_port": "7000"},
  {"name": "Склад", "scheme": "СКЛАД", "server": "sklad:211", "event_address": "", "event_port": ""}]}
JSON
    /usr/bin/python3 - "$tmp/vars.json" "$PWD/$connections_deb" "$tmp/bundle.json" "$folder" <<'PY'
import json, sys
json.dump({"tolmar7_deb": sys.argv[2], "tolmar7_bundle": sys.argv[3], "tolmar7_folder": sys.argv[4],
           "tolmar7_prune": True, "ansible_python_interpreter": "/usr/bin/python3"}, open(sys.argv[1], "w"))
PY
    ok "bundle of 2 connections; the folder holds Stray.ini"

    step "First run: installs the package and applies the bundle"
    recording_added run_playbook first
    [ "$failed" -eq 0 ] || fail "first run: $failed tasks failed"
    [ "$applied" = true ] || fail "first run: the apply task did not report a change ($applied)"
    [ "$changed" -ge 3 ] || fail "first run: only $changed tasks changed (copy, install and apply should)"
    [ "$(state_of tolmar7-connections)" = ii ] || fail "the package is not installed"
    [ ! -e "$folder/Stray.ini" ] || fail "--prune left Stray.ini"
    tolmar7-connections --folder "$folder" export >"$tmp/exported.json"
    /usr/bin/python3 -c 'import json, sys; a, b = (json.load(open(f)) for f in sys.argv[1:]); sys.exit(a != b)' \
        "$tmp/bundle.json" "$tmp/exported.json" || { cat "$tmp/exported.json"; fail "the folder does not hold the bundle"; }
    ok "first run: $changed tasks changed, apply among them; the folder holds exactly the bundle"

    step "Second run: changes nothing"
    fingerprint >"$tmp/before-second"
    run_playbook second
    [ "$failed" -eq 0 ] || fail "second run: $failed tasks failed"
    [ "$changed" -eq 0 ] || fail "second run: $changed tasks changed"
    [ "$applied" = false ] || fail "second run: the apply task reported a change"
    fingerprint | diff "$tmp/before-second" - || fail "the second run changed files"
    ok "second run: no task changed; every file byte for byte and mode for mode as before"
}

main "$@"
