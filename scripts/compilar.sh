#!/usr/bin/env bash
# Configures the release tree in build/ and builds what the window needs:
# the `tolvani` executable (scripts/probar.sh builds the rest, and turns the
# tests and benchmarks back on in this tree).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_WERROR=OFF \
      -DTOLVANI_TESTS=OFF -DTOLVANI_BENCH=OFF >/dev/null
cmake --build build --target tolvani
