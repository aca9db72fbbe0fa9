#!/usr/bin/env bash
# Texts of about 1 MB in each place the editor draws a text of the program or
# of a file (bench/textos_largos/programas.py): a function's name, a
# parameter's, a variable's, the title, a stored and printed text, a
# comment, an array element, a breakpoint's condition, an input prompt, a
# recent file's name. Per place, under a virtual X server of its own with
# Mesa's software renderer, at 1440 × 900:
#  - the frame time of the real window for each view of that place
#    (bench_ventana_textos_largos: median and 95th percentile with glFinish,
#    and the CPU time of a frame);
#  - the share of one core the real editor takes at rest, in front, once
#    the program is open and, for the places a run fills (Variables, Traza,
#    console, the values on the diagram), once F5 has run it to its pause
#    ("Instantáneo", "Depurar" on): its CPU time over 10 s once settled
#    (at most 60 s of waiting: a window that never settles is measured as
#    it is).
# Then the shortening functions alone, for 100, 10 000 and 1 000 000
# characters (bench_acortar). Figures vary with the machine and its load.
# LARGO=40000 writes the long texts that long instead; LUGARES="funcion
# texto" measures only those places; MARCOS_S=120 is how long the frame
# bench may take per place (a window that needs minutes a frame shows as
# such).
# Usage: bench/textos_largos.sh [carpeta de compilación]   (default: a Release build in build-bench-textos)
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=${1:-build-bench-textos}
if [ -z "${1:-}" ]; then
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$construccion" --target tolvani tolvani-ventana bench_ventana_textos_largos bench_acortar \
    foto_ventana -- -j3 >/dev/null
fi
export FOTO_VENTANA=${FOTO_VENTANA:-$construccion/tests/estilo/foto_ventana}
LARGO=${LARGO:-1000000}
LUGARES=${LUGARES:-funcion parametro variable titulo texto comentario arreglo condicion entrada reciente}
MARCOS_S=${MARCOS_S:-120}

"$construccion"/bench/textos_largos/bench_acortar
echo

for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "Falta $p: sin cifras de la ventana"; exit 0; }
done
. scripts/xvfb_comun.sh
arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

# CPU time (user + system, all threads) of process $1, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

# A fresh configuration folder for place $1 in $2: "Instantáneo", both side
# panels pinned, "Depurar" on; the recent files of `reciente`.
configurar() {
  rm -rf "$2"
  mkdir -p "$2/tolvani"
  if [ "$1" = reciente ]; then
    python3 bench/textos_largos/programas.py ajustes "$2/tolvani/ajustes.json" "$LARGO"
  else
    echo '{"velocidad": 4, "fijo_izq": true, "fijo_der": true}' >"$2/tolvani/ajustes.json"
  fi
  python3 - "$2/tolvani/ajustes.json" <<'FIN'
import json, sys
d = json.load(open(sys.argv[1]))
d["depurar"] = True
json.dump(d, open(sys.argv[1], "w"))
FIN
}

# The share of one core the window $1 (process APID) takes once settled.
en_reposo() {
  local quietos=0 prev cur a b t0 t1
  prev=$(ticks "$APID")
  for _ in $(seq 60); do
    sleep 1
    kill -0 "$APID" 2>/dev/null || { echo "terminó"; return; }
    cur=$(ticks "$APID")
    if [ $((cur - prev)) -lt $((hz / 10)) ]; then quietos=$((quietos + 1)); else quietos=0; fi
    prev=$cur
    [ $quietos -ge 3 ] && break
  done
  a=$(ticks "$APID"); t0=$(date +%s.%N)
  sleep 10
  b=$(ticks "$APID"); t1=$(date +%s.%N)
  awk -v a="$a" -v b="$b" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { printf "%.1f %%", (b - a) / hz / (t1 - t0) * 100 }'
}

# The real editor with place $1's program: at rest once open, then after
# F5 where a run fills something (or with the file menu open for the
# recent files).
ventana() {
  local lugar=$1 archivo=$2 wid abierto despues=""
  configurar "$lugar" "$TMP/config_$lugar"
  XDG_CONFIG_HOME="$TMP/config_$lugar" "$construccion"/src/main/tolvani "$archivo" >/dev/null 2>&1 &
  APID=$!
  wid=$(ventana_de "$APID" Tolvani)
  [ -n "$wid" ] || { echo "  la ventana no apareció"; kill "$APID" 2>/dev/null; APID=""; return; }
  xdotool windowfocus "$wid" 2>/dev/null || true
  xdotool mousemove 700 450
  abierto=$(en_reposo)
  case "$lugar" in
    funcion | parametro | variable | texto | arreglo | condicion | entrada)
      xdotool key F5
      sleep 2
      xdotool mousemove 720 460
      despues=", tras F5 $(en_reposo)"
      ;;
    reciente)
      xdotool mousemove 101 31 click 1  # the file menu
      sleep 1
      despues=", con el menú Archivo abierto $(en_reposo)"
      ;;
  esac
  echo "  ventana en reposo, al frente: abierta $abierto$despues"
  kill "$APID" 2>/dev/null
  wait "$APID" 2>/dev/null || true
  APID=""
}

echo "Textos de $LARGO caracteres; carga al empezar: $(cut -d' ' -f1-3 /proc/loadavg)"
for lugar in $LUGARES; do
  archivo="$TMP/$lugar.tolvani"
  python3 bench/textos_largos/programas.py "$lugar" "$archivo" "$LARGO"
  configurar "$lugar" "$TMP/config_marcos"
  set +e
  XDG_CONFIG_HOME="$TMP/config_marcos" timeout "$MARCOS_S" \
    "$construccion"/bench/textos_largos/bench_ventana_textos_largos "$lugar" "$archivo"
  rc=$?
  set -e
  [ $rc -eq 124 ] && echo "  (sin más cifras de marcos: no terminaron en $MARCOS_S s)"
  ventana "$lugar" "$archivo"
done
echo "Carga al terminar: $(cut -d' ' -f1-3 /proc/loadavg)"
