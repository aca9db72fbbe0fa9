#!/usr/bin/env bash
# Screenshots of the editor with the left panel pinned, in the light and the
# dark theme, under a virtual X server of its own, on a program with a
# procedure and a function; each shot is also cut down to the left panel.
# Probes the flat fills of the side and of its card.
# Usage: scripts/captura_izquierdo.sh [ruta de tolvani] [carpeta de salida]
# Exit 0: all probes as expected; 1: a probe failed; 77: tools missing.
set -uo pipefail
cd "$(dirname "$0")/.."

TOLVANI=${1:-build/src/main/tolvani}
SALIDA=${2:-build/capturas}
for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "falta $p: capturas omitidas"; exit 77; }
done
[ -x "$TOLVANI" ] || { echo "No existe $TOLVANI" >&2; exit 1; }
mkdir -p "$SALIDA"

. scripts/xvfb_comun.sh
fallos=0

# Tall enough for the whole palette below three functions.
arrancar_xvfb 1600x1200x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

pixel() { "$FOTO" pixel "$1" "$2" "$3"; }
comprobar() {  # name, got, expected
  if [ "$2" = "$3" ]; then echo "bien: $1 = $2"; else echo "FALLA: $1 = $2, se esperaba $3"; fallos=$((fallos + 1)); fi
}

cp tests/programas/llamadas_con_blancos.tolvani "$TMP/funciones.tolvani"
ancho=1440
alto=1100
for tema in ${TOLVANI_TEMAS:-claro oscuro}; do  # one theme when the suite deals them among tests
  config="$TMP/config-$tema"
  mkdir -p "$config/tolvani"
  oscuro=false
  [ "$tema" = oscuro ] && oscuro=true
  printf '{\n  "fijo_izq": true,\n  "fijo_der": false,\n  "oscuro": %s\n}' "$oscuro" >"$config/tolvani/ajustes.json"
  XDG_CONFIG_HOME="$config" "$TOLVANI" "$TMP/funciones.tolvani" >"$TMP/app.out" 2>&1 &
  APID=$!
  WID=$(ventana_de "$APID" Tolvani)
  if [ -z "$WID" ]; then echo "FALLA: la ventana no apareció"; cat "$TMP/app.out"; fallos=$((fallos + 1)); continue; fi
  xdotool windowmove "$WID" 0 0 windowsize "$WID" "$ancho" "$alto"
  if [ "$tema" = oscuro ]; then lado=0a0e0b; tarjeta=121914; else lado=f2f3f2; tarjeta=ffffff; fi
  png="$SALIDA/izquierdo-$tema.png"
  # The pointer on the canvas brings frames; software OpenGL on a busy
  # machine may need a few before the panel shows.
  for i in $(seq 40); do
    xdotool mousemove $((ancho / 2 + i % 2)) $((alto / 2)) mousemove $((ancho / 2 + 2)) $((alto / 2 + 2))
    sleep 0.3
    "$FOTO" tomar "$WID" "$TMP/panel.ppm" 2>/dev/null || continue
    [ "$(pixel "$TMP/panel.ppm" 24 600)" = "$tarjeta" ] && [ "$("$FOTO" medidas "$TMP/panel.ppm")" = "$ancho $alto" ] && break
  done
  # The frames that the last moves bring.
  esperar_quieta "$WID" "$png" || echo "aviso: la ventana no se asentó"
  "$FOTO" convertir "$png" "$SALIDA/izquierdo-$tema-panel.png" "268x$((alto - 58 - 30))+0+58"
  echo "captura: $png y $SALIDA/izquierdo-$tema-panel.png"
  # The pointer on the second function's row: its delete button shows.
  xdotool mousemove 140 265 mousemove 141 266
  sleep 0.3
  esperar_quieta "$WID" "$TMP/fila.ppm" || echo "aviso: la ventana no se asentó"
  "$FOTO" convertir "$TMP/fila.ppm" "$SALIDA/izquierdo-$tema-fila.png" "268x300+0+58"
  echo "captura: $SALIDA/izquierdo-$tema-fila.png"

  # The side's fill left of the card (margin 16), the card inside it.
  comprobar "$tema lado" "$(pixel "$png" 8 600)" "$lado"
  comprobar "$tema tarjeta" "$(pixel "$png" 24 600)" "$tarjeta"
  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""
done
[ "$fallos" -eq 0 ] || { echo "$fallos fallo(s)"; exit 1; }
echo "todo bien"
