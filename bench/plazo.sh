#!/usr/bin/env bash
# Prints how far past their budgets the runs of one request go (Release
# build): a protocol tolvani_ejecutar whose single step would compare two
# 32 MiB texts 4 000 times, and one of many short steps (each comparing two
# 4 MiB texts), with a ping written right behind each (it waits for the run);
# then the assistant's run_program on the long step (budget 5 s).
# TOLVANI_BENCH_DIR=<build dir> measures the binaries of another build.
set -euo pipefail
cd "$(dirname "$0")/.."
fuente=$PWD
construccion=${TOLVANI_BENCH_DIR:-build-bench}
if [ -z "${TOLVANI_BENCH_DIR:-}" ]; then
  cmake -S "$fuente" -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target tolvani bench_plazo_agente -- -j3 >/dev/null
fi
echo "CPUs disponibles: $(nproc); carga media: $(cut -d" " -f1-3 /proc/loadavg)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 bench/plazo/programas.py paso_largo "$tmp/largo.tolvani"
python3 bench/plazo/programas.py pasos_cortos "$tmp/cortos.tolvani"
echo "programa del paso largo: $(stat -c %s "$tmp/largo.tolvani") bytes; presupuesto de una solicitud: 60 s"
python3 bench/plazo/peticion_mcp.py "$construccion"/src/main/tolvani "$tmp/largo.tolvani" "paso largo"
python3 bench/plazo/peticion_mcp.py "$construccion"/src/main/tolvani "$tmp/cortos.tolvani" "pasos cortos"
"$construccion"/bench/plazo/bench_plazo_agente "$tmp/largo.tolvani" "paso largo"
