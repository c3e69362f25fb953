#!/usr/bin/env bash
# Builds Pellacorn for release and packs it into a Debian package; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build package

# The desktop entry and the AppStream data are checked before they go into a package.
desktop-file-validate packaging/org.example.Pellacorn.desktop
appstreamcli validate --no-net packaging/org.example.Pellacorn.metainfo.xml

# Debian's own hardening flags, as a package built by Debian's tools would get them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
build=build-package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLACORN_BUILD_TESTS=OFF \
    -DPELLACORN_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
# The file managers' menus, written while configuring, as the desktops will read them.
bash tests/packaging/check-desktop-files.sh . "$build/packaging/menus"
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/pellacorn_*.deb
(cd "$build" && cpack -G DEB)
ls "$PWD/$build"/pellacorn_*.deb
