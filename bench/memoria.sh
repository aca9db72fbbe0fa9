#!/usr/bin/env bash
# Peak memory (maximum resident set) of runs that ask for more than the run's
# memory budget: forty arrays of 10 000 000 elements and forty texts of 32 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=build-bench
cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target tolvani -- -j3 >/dev/null
tolvani="$construccion/src/main/tolvani"
for programa in bench/memoria/cuarenta_arreglos.tolvani bench/memoria/cuarenta_textos.tolvani; do
  medida=$(mktemp)
  set +e
  reporte=$(/usr/bin/time -f "%M %e" -o "$medida" "$tolvani" --ejecutar "$programa" --max-pasos 1000000)
  set -e
  read -r kib segundos < <(tail -n 1 "$medida")
  rm -f "$medida"
  mensaje=$(printf '%s' "$reporte" | grep -m1 '"mensaje"' | sed 's/^ *//')
  bloque=$(printf '%s' "$reporte" | grep -m1 '"bloque"' | sed 's/^ *//')
  printf '%-28s pico RSS %6d MiB  %5.1f s  %s %s\n' "$(basename "$programa")" $((kib / 1024)) "$segundos" "$bloque" "$mensaje"
done
