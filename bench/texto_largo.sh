#!/usr/bin/env bash
# Long texts and the trace: a text built by appending 10 characters 100 000
# times and printed (1 000 000 characters), and one doubled up to the 64 MiB
# a text may reach. Prints, per program, the peak memory (maximum resident
# set) of its run without a window, its time, the size of the report it
# writes and how the run ended. Figures, not a test.
# Usage: bench/texto_largo.sh [tolvani]   (default: a Release build of its own)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ge 1 ]; then
  tolvani=$1
else
  construccion=build-bench
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target tolvani -- -j3 >/dev/null
  tolvani="$construccion/src/main/tolvani"
fi
reporte=$(mktemp)
medida=$(mktemp)
trap 'rm -f "$reporte" "$medida"' EXIT
for programa in bench/memoria/anexar_texto.tolvani bench/memoria/duplicar_texto.tolvani; do
  set +e
  /usr/bin/time -f "%M %e" -o "$medida" "$tolvani" --ejecutar "$programa" --max-pasos 1000000 >"$reporte"
  set -e
  read -r kib segundos < <(tail -n 1 "$medida")
  bytes=$(stat -c %s "$reporte")
  estado=$(grep -m1 '"estado"' "$reporte" | sed 's/^ *//; s/,$//' || true)
  mensaje=$(grep -m1 '"mensaje"' "$reporte" | sed 's/^ *//' || true)
  printf '%-24s pico RSS %6d MiB  %6.1f s  reporte %8.1f MiB  %s %s\n' "$(basename "$programa")" \
    $((kib / 1024)) "$segundos" "$(awk -v b="$bytes" 'BEGIN {print b / 1048576}')" "$estado" "$mensaje"
done
