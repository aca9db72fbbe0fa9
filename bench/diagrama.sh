#!/usr/bin/env bash
# Prints the layout and SVG times of a 2 000-block function (Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=build-bench
cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target bench_diagrama -- -j3 >/dev/null
"$construccion"/bench/diagrama/bench_diagrama
