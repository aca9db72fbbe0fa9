#!/usr/bin/env bash
# Prints the editor's run figures without a window: "Instantáneo" bursts,
# step back, and a conditional breakpoint in the innermost loop (Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=build-bench
cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target bench_ejecutar -- -j3 >/dev/null
echo "CPUs disponibles: $(nproc)"
"$construccion"/bench/ejecutar/bench_ejecutar
