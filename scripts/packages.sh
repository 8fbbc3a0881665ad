# Debian packages that the build, the tests and the program need; sourced by
# the scripts beside it.

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config
                qt6-base-dev qt6-base-dev-tools libxkbcommon-dev
                nlohmann-json3-dev libcli11-dev help2man)
RUN_PACKAGES=(qt6-translations-l10n fonts-open-sans fonts-wine libqt6svg6 qt6-wayland)
# The desktop tests run on a virtual X server with a session bus; the
# accessibility test reads the window through the accessibility bus.
TEST_PACKAGES=(libgtest-dev util-linux xvfb libxcb1-dev dbus at-spi2-core python3-pyatspi)

# Installs whichever of the given packages are missing (as root, or through sudo).
install_missing() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}
