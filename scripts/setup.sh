#!/usr/bin/env bash
# Installs the Debian packages of the named groups; does nothing more when all are present.
#   scripts/setup.sh <group>...
# Groups: build (build and start Pellacorn; g++ also brings the sanitizers' runtimes), test (what
# the test suite and the fuzzer run beyond the build), try (a virtual display to drive and look at
# the window by hand), package (the Debian package and its checks), bench (the benchmarks).
set -euo pipefail

declare -A groups=(
    # qt6-base-dev brings moc and uic, libqt6gui6 and the platform plugins for a real display, and
    # its CMake files look for XKB through pkg-config; fonts-wine holds the window's Tahoma;
    # qt6-translations-l10n puts Qt's own dialogs and buttons into the window's language;
    # gf-complete's Galois-field arithmetic and zlib's CRC-32 make and use the recovery files.
    [build]="cmake ninja-build g++ pkg-config qt6-base-dev libssl-dev fonts-wine qt6-translations-l10n libgf-complete-dev zlib1g-dev"
    # clang and its runtime for the fuzzer; a headless Weston and Qt's Wayland plugin for the
    # window's tests on Wayland; btrfs-progs for the disk image whose damaged block fails to read;
    # par2, another PAR 2.0 program, checks the recovery files and makes some for ours to read;
    # a D-Bus daemon for the tests' private session buses; desktop-file-validate, the MIME
    # database and python3 for the tests of the file managers' menus. The tests' md5sum and
    # script(1) come with every Debian system.
    [test]="clang libclang-rt-14-dev weston qt6-wayland btrfs-progs par2 dbus-daemon desktop-file-utils shared-mime-info python3"
    # Xvfb, xdotool and ImageMagick to drive and grab the window on a virtual display, with the
    # accessibility bus that screen readers use and pyatspi to read what it offers them; dunst
    # shows the desktop's notices there, and xterm is another window to take the focus.
    [try]="xvfb xauth xdotool imagemagick dbus at-spi2-core python3-pyatspi dunst xterm"
    [package]="dpkg-dev file desktop-file-utils shared-mime-info appstream"
    # xfsprogs makes the XFS image on which the terminal's copies share blocks instead of writing;
    # par2 is the other PAR 2.0 program that the recovery rows measure ours against.
    [bench]="coreutils xfsprogs par2"
)

if [ $# -eq 0 ]; then
    echo "usage: $0 <group>... (groups: ${!groups[*]})" >&2
    exit 2
fi
wanted=()
for group in "$@"; do
    if [ -z "${groups[$group]+set}" ]; then
        echo "$0: no package group '$group' (groups: ${!groups[*]})" >&2
        exit 2
    fi
    read -r -a list <<<"${groups[$group]}"
    wanted+=("${list[@]}")
done

# One query for all: a package unknown to dpkg prints nothing, so it counts as missing.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${wanted[@]}" 2>/dev/null |
    awk '$2 == "ii" { print $1 }' || true)
missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    grep -qxF "$package" <<<"$installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "Pellacorn needs packages that are missing; as root, run: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
# Another install holding apt's locks is waited for rather than failed on.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600)
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}"
