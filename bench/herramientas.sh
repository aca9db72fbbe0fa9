#!/usr/bin/env bash
# Prints how long the assistant's run_program holds its thread for a
# 20 000-step run (Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=build-bench
cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target bench_herramientas -- -j3 >/dev/null
echo "CPUs disponibles: $(nproc); carga media: $(cut -d" " -f1-3 /proc/loadavg)"
"$construccion"/bench/herramientas/bench_herramientas
