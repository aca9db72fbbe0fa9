#!/usr/bin/env bash
# Prints the time per frame of the Agente tab with a transcript of 300
# entries (about 500 kB of text) (Release build, windowless ImGui).
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=build-bench-gui
cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target bench_pestana_agente -- -j2 >/dev/null
"$construccion"/bench/agente/bench_pestana_agente
