#!/usr/bin/env bash
# Installs what is missing, builds Pellacorn and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target pellacorn
exec ./build/bin/pellacorn
