#!/usr/bin/env bash
# Screenshots of the whole editor window with both side bars as rails, at
# 1440 × 900 and 1100 × 700, in the light and the dark theme, under a virtual
# X server of its own. Probes the flat fills of the top and status bars and
# finds the run button's green square on the toolbar's middle line.
# Usage: scripts/captura_barras.sh [ruta de tolvani] [carpeta de salida]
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

arrancar_xvfb 1600x1000x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

# The first x on row y whose colour is exactly the given hex (lower case, no #).
primer_x() {
  "$FOTO" fila "$1" "$2" | awk -v c="$3" '$1 == c { print NR - 1; exit }'
}
comprobar() {  # name, got, expected
  if [ "$2" = "$3" ]; then echo "bien: $1 = $2"; else echo "FALLA: $1 = $2, se esperaba $3"; fallos=$((fallos + 1)); fi
}

for tema in ${TOLVANI_TEMAS:-claro oscuro}; do  # one theme when the suite deals them among tests
  config="$TMP/config-$tema"
  mkdir -p "$config/tolvani"
  oscuro=false
  [ "$tema" = oscuro ] && oscuro=true
  printf '{\n  "fijo_izq": false,\n  "fijo_der": false,\n  "oscuro": %s\n}' "$oscuro" >"$config/tolvani/ajustes.json"
  if [ "$tema" = oscuro ]; then barra=0a0e0b; else barra=f2f3f2; fi
  # One start for both sizes: the window made smaller once the first is taken.
  XDG_CONFIG_HOME="$config" "$TOLVANI" >"$TMP/app.out" 2>&1 &
  APID=$!
  WID=$(ventana_de "$APID" Tolvani)
  if [ -z "$WID" ]; then echo "FALLA: la ventana no apareció"; cat "$TMP/app.out"; fallos=$((fallos + 1)); continue; fi
  xdotool windowmove "$WID" 0 0
  for tam in 1440x900 1100x700; do
    ancho=${tam%x*}
    alto=${tam#*x}
    xdotool windowsize --sync "$WID" "$ancho" "$alto"
    png="$SALIDA/barras-$tema-$tam.png"
    rm -f "$png"
    # The pointer on the canvas, away from the rails, brings a frame; software
    # OpenGL on a busy machine may need a few before the bars show at this
    # size (the status bar at the window's bottom).
    for i in $(seq 40); do
      xdotool mousemove $((ancho / 2 + i % 2)) $((alto / 2)) mousemove $((ancho / 2 + 2)) $((alto / 2 + 2))
      sleep 0.3
      "$FOTO" tomar "$WID" "$TMP/barras.ppm" 2>/dev/null || continue
      [ "$("$FOTO" medidas "$TMP/barras.ppm") $("$FOTO" pixel "$TMP/barras.ppm" 6 6 6 $((alto - 4)))" = "$ancho $alto $barra $barra" ] && break
    done
    # The frames that the last moves bring.
    esperar_quieta "$WID" "$png" || echo "aviso: la ventana no se asentó"
    echo "captura: $png"

    read -r arriba abajo < <("$FOTO" pixel "$png" 6 6 6 $((alto - 4)))
    comprobar "$tema $tam barra superior" "$arriba" "$barra"
    comprobar "$tema $tam barra de estado" "$abajo" "$barra"
    # The toolbar's row is 40 high from y 12; its buttons are centred on y 32.
    x=$(primer_x "$png" 32 16a34a)
    if [ -n "$x" ]; then
      echo "bien: $tema $tam cuadro verde del botón Ejecutar desde x = $x"
      comprobar "$tema $tam cuadro verde 34 de ancho" "$("$FOTO" pixel "$png" $((x + 33)) 24)" "16a34a"
    else
      echo "FALLA: $tema $tam sin el cuadro verde #16a34a"; fallos=$((fallos + 1))
    fi
  done
  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""
done
[ "$fallos" -eq 0 ] || { echo "$fallos fallo(s)"; exit 1; }
echo "todo bien"
