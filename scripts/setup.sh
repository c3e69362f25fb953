#!/usr/bin/env bash
# Installs every Debian package that Pellacorn's build, tests and tools use. Quick when all is present.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libssl-dev
    # the window's Tahoma, and the platform plugins for a real display
    fonts-wine libqt6gui6 qt6-qpa-plugins
    # sanitizers and the fuzzer
    clang libclang-rt-14-dev
    # tests and screenshots on a virtual display
    xvfb xauth xdotool imagemagick
    # benchmarks on a virtual display with the accessibility bus, as with a screen reader
    dbus at-spi2-core
    # benchmarks compare against these
    coreutils time
    # the Debian package and its checks
    dpkg-dev file desktop-file-utils appstream
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
