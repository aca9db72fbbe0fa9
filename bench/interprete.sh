#!/usr/bin/env bash
# Prints steps per second of the interpreter on its four workloads (Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=build-bench
cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target bench_interprete -- -j3 >/dev/null
echo "CPUs disponibles: $(nproc)"
"$construccion"/bench/interprete/bench_interprete
