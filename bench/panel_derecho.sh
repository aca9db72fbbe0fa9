#!/usr/bin/env bash
# Prints the time per frame of the right panel: the Traza tab with 5 000
# entries, a console of 20 000 lines and the Código tab of a 2 000-block
# program (Release build, windowless ImGui).
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=build-bench-gui
cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target bench_panel_derecho -- -j3 >/dev/null
"$construccion"/bench/panel_derecho/bench_panel_derecho
