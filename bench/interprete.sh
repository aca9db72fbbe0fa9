#!/usr/bin/env bash
# Prints the interpreter's figures (Release build): steps per second of five
# workloads single-stepped and batched, the whole `tolvani --ejecutar` process
# on the primes program, and a protocol client's tolvani_ejecutar round trip.
# TOLVANI_BENCH_DIR=<build dir> measures the binaries of another build.
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=${TOLVANI_BENCH_DIR:-build-bench}
if [ -z "${TOLVANI_BENCH_DIR:-}" ]; then
  cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target bench_interprete tolvani -- -j3 >/dev/null
fi
echo "CPUs disponibles: $(nproc)"
"$construccion"/bench/interprete/bench_interprete

primos=bench/interprete/programas/primos.tolvani
tiempos=()
for _ in 1 2 3 4 5; do
  t0=$(date +%s.%N)
  "$construccion"/src/main/tolvani --ejecutar "$primos" --max-pasos 1000000 >/dev/null
  t1=$(date +%s.%N)
  tiempos+=("$(echo "$t1 - $t0" | bc)")
done
mediana=$(printf '%s\n' "${tiempos[@]}" | sort -n | sed -n 3p)
pasos=$("$construccion"/src/main/tolvani --ejecutar "$primos" --max-pasos 1000000 | grep -m1 '"pasos"' | tr -dc 0-9)
printf 'tolvani --ejecutar primos (proceso entero): mediana %.3f s de 5, %s pasos, %.2f M pasos/s\n' \
  "$mediana" "$pasos" "$(echo "$pasos / $mediana / 1000000" | bc -l)"
python3 bench/interprete/ida_vuelta_mcp.py "$construccion"/src/main/tolvani "$primos" 5
