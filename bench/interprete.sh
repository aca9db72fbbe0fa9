#!/usr/bin/env bash
# Prints the interpreter's figures (Release build): steps per second of five
# workloads single-stepped and batched, the whole `tolvani --ejecutar` process
# on the primes program and on bubble sort of 300, a protocol client's
# tolvani_ejecutar round trip, the start and peak memory of a one-block run,
# and the costs that must not grow (distinct expression texts, array stores
# after a pause).
# TOLVANI_BENCH_DIR=<build dir> measures the binaries of another build.
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=${TOLVANI_BENCH_DIR:-build-bench}
if [ -z "${TOLVANI_BENCH_DIR:-}" ]; then
  cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target bench_interprete bench_crecimiento tolvani -- -j3 >/dev/null
fi
echo "CPUs disponibles: $(nproc)"
"$construccion"/bench/interprete/bench_interprete

primos=bench/interprete/programas/primos.tolvani
proceso_entero() {
  local programa=$1 nombre=$2 tiempos=() t0 t1 mediana pasos
  for _ in 1 2 3 4 5; do
    t0=$(date +%s.%N)
    "$construccion"/src/main/tolvani --ejecutar "$programa" --max-pasos 1000000 >/dev/null
    t1=$(date +%s.%N)
    tiempos+=("$(echo "$t1 - $t0" | bc)")
  done
  mediana=$(printf '%s\n' "${tiempos[@]}" | sort -n | sed -n 3p)
  pasos=$("$construccion"/src/main/tolvani --ejecutar "$programa" --max-pasos 1000000 | grep -m1 '"pasos"' | tr -dc 0-9)
  printf 'tolvani --ejecutar %s (proceso entero): mediana %.3f s de 5, %s pasos, %.2f M pasos/s, %.0f ns/paso\n' \
    "$nombre" "$mediana" "$pasos" "$(echo "$pasos / $mediana / 1000000" | bc -l)" "$(echo "$mediana * 1000000000 / $pasos" | bc -l)"
}
proceso_entero "$primos" primos
proceso_entero bench/interprete/programas/burbuja300.tolvani burbuja300
python3 bench/interprete/ida_vuelta_mcp.py "$construccion"/src/main/tolvani "$primos" 5
python3 bench/interprete/arranque.py "$construccion"/src/main/tolvani tests/programas/hola.tolvani 21
"$construccion"/bench/crecimiento/bench_crecimiento
