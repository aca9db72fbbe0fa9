#!/usr/bin/env bash
# Prints steps per second of the interpreter on its four workloads (Release build).
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD
if grep -q 'add_subdirectory(bench)' CMakeLists.txt; then
  fuente=$raiz
  construccion=build-bench
else
  # The top level does not list bench/ yet: build it through a small wrapper project.
  fuente=build-bench-envoltura/fuente
  construccion=build-bench-envoltura/construccion
  mkdir -p "$fuente"
  cat > "$fuente/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(tolvani_bench LANGUAGES C CXX)
add_subdirectory("$raiz" tolvani)
add_subdirectory("$raiz/bench" bench)
CMAKE
fi
cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target bench_interprete -- -j3 >/dev/null
echo "CPUs disponibles: $(nproc)"
"$construccion"/bench/interprete/bench_interprete
