#!/usr/bin/env bash
# Prints what large batches cost the protocol server (Release build with the
# window, which tolvani_abrir starts): time, peak RSS and what came back for
# one line of 10 000, 60 000 and 150 000 tolvani_guia calls, for [1,1,…] of
# 8 000 000 elements, for 10 000 tolvani_ejecutar calls that each fail with a
# report of about 260 kB (more than the line's 1 GiB in all), and for 300
# tolvani_abrir calls against a display that never answers: each editor
# started waits there alive and windowless; they are counted, measured and
# ended at the end.
# TOLVANI=<executable> measures another build (one of an older commit, say).
# LIMITE (seconds, 150 unless set) stops a line that takes longer.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TOLVANI:-}" ]; then
  construccion=build-bench-lote
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_TESTS=OFF -DTOLVANI_BENCH=OFF >/dev/null
  cmake --build "$construccion" --target tolvani -- -j3 >/dev/null
  TOLVANI="$PWD/$construccion/src/main/tolvani"
fi
limite=${LIMITE:-150}
echo "CPUs disponibles: $(nproc); carga media: $(cut -d" " -f1-3 /proc/loadavg); $TOLVANI"

tmp=$(mktemp -d)
pantalla_pid=
terminar() {
  if [ -n "$pantalla_pid" ]; then kill "$pantalla_pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap terminar EXIT
mkdir -p "$tmp/p" "$tmp/config"
printf '%s\n' '{"format":"tolvani","version":1,"title":"Hola","functions":[{"name":"Main","body":[]}]}' \
  >"$tmp/p/hola.tolvani"

# One line from a file; prints peak RSS, time and the summary of the replies.
pedir() {
  local nombre=$1 linea=$2 medida rc
  medida=$(mktemp -p "$tmp")
  set +e
  TOLVANI_RAIZ="$tmp/p" XDG_CONFIG_HOME="$tmp/config" timeout "$limite" /usr/bin/time -f "%M %e" -o "$medida" \
    "$TOLVANI" --mcp <"$linea" 2>/dev/null | python3 bench/lote/resumen.py >"$tmp/resumen.txt"
  rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" = 124 ]; then
    printf '%-30s sin terminar en %s s\n' "$nombre" "$limite"
    return
  fi
  read -r kib segundos < <(tail -n 1 "$medida")
  printf '%-30s pico RSS %6d MiB  %6.1f s  %s\n' "$nombre" $((kib / 1024)) "$segundos" "$(cat "$tmp/resumen.txt")"
}

for n in 10000 60000 150000; do
  python3 bench/lote/lineas.py guia "$n" "$tmp/linea.txt"
  pedir "$n tolvani_guia ($(($(stat -c %s "$tmp/linea.txt") / 1048576)) MiB)" "$tmp/linea.txt"
done
python3 bench/lote/lineas.py unos 8000000 "$tmp/linea.txt"
pedir "[1,1,…] de 8 000 000" "$tmp/linea.txt"
python3 bench/lote/lineas.py hallazgos 10000 "$tmp/linea.txt" "$tmp/p/hallazgos.tolvani"
pedir "10000 tolvani_ejecutar fallidos" "$tmp/linea.txt"

python3 bench/lote/pantalla_muda.py "$tmp/pantalla" >"$tmp/pantalla.txt" &
pantalla_pid=$!
for _ in $(seq 100); do [ -f "$tmp/pantalla" ] && break; sleep 0.1; done
python3 bench/lote/lineas.py abrir 300 "$tmp/linea.txt"
export DISPLAY WAYLAND_DISPLAY=
DISPLAY=$(cat "$tmp/pantalla")
pedir "300 tolvani_abrir" "$tmp/linea.txt"
# The editors started last are still loading: give them time to reach the display.
sleep 3
kill "$pantalla_pid"
wait "$pantalla_pid" || true
pantalla_pid=
printf '%-30s %s\n' "" "$(cat "$tmp/pantalla.txt")"
