#!/usr/bin/env bash
# Screenshots of the four popup menus (insert, block, file, examples) in the
# light and the dark theme, in the real window under a virtual X server of
# its own. Probes the menu box's fill just inside its left edge.
# Usage: scripts/captura_menus.sh [ruta de vitrina_menus] [carpeta de salida]
# Exit 0: all probes as expected; 1: a probe failed; 77: tools missing.
set -uo pipefail
cd "$(dirname "$0")/.."

VITRINA=${1:-build/tests/marco/vitrina_menus}
SALIDA=${2:-build/capturas_menus}
for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "falta $p: capturas omitidas"; exit 77; }
done
[ -x "$VITRINA" ] || { echo "No existe $VITRINA: compile el objetivo vitrina_menus" >&2; exit 1; }
mkdir -p "$SALIDA"

. scripts/xvfb_comun.sh
fallos=0

arrancar_xvfb 1600x1000x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

comprobar() {  # name, got, expected
  if [ "$2" = "$3" ]; then echo "bien: $1 = $2"; else echo "FALLA: $1 = $2, se esperaba $3"; fallos=$((fallos + 1)); fi
}

# The top-left corner of each menu's box, as vitrina_menus places it (the
# insert menu at its point moved by (−170, +14)).
declare -A X=([insertar]=550 [bloque]=640 [archivo]=16 [ejemplos]=120)
declare -A Y=([insertar]=314 [bloque]=260 [archivo]=54 [ejemplos]=54)

for tema in ${TOLVANI_TEMAS:-claro oscuro}; do  # one theme when the suite deals them among tests
  extra=()
  superficie="ffffff"
  if [ "$tema" = oscuro ]; then extra=(--oscuro); superficie="121914"; fi
  # The pointer away from where the menus show (moving never presses).
  xdotool mousemove 1301 800
  # One start for the four menus: the first named on the command line, each
  # next one written to the showcase, which starts its editor over for it
  # and prints "listo" again; its output is read as it comes, through a pipe.
  mkdir -p "$TMP/config"
  rm -f "$TMP/pedidos" "$TMP/salida" && mkfifo "$TMP/pedidos" "$TMP/salida"
  XDG_CONFIG_HOME="$TMP/config" "$VITRINA" insertar "${extra[@]}" <"$TMP/pedidos" >"$TMP/salida" 2>"$TMP/err" &
  APID=$!
  exec 3>"$TMP/pedidos" 4<"$TMP/salida"
  WID=$(ventana_de "$APID" Tolvani)
  if [ -z "$WID" ]; then echo "FALLA: la ventana no apareció"; cat "$TMP/err"; fallos=$((fallos + 1)); continue; fi
  primero=1
  for menu in insertar bloque archivo ejemplos; do
    [ -n "$primero" ] || echo "$menu" >&3
    primero=""
    # A busy machine gets 30 s.
    while read -r -t 30 -u 4 linea; do [ "$linea" = listo ] && break; done
    png="$SALIDA/menu-$menu-$tema.png"
    rm -f "$png"
    # The showcase draws frame after frame; the width of a long row
    # settles in the second one.
    esperar_quieta "$WID" "$png" "400x300+${X[$menu]}+${Y[$menu]}" || echo "aviso: la ventana no se asentó"
    echo "captura: $png"
    comprobar "$tema $menu relleno del menú" "$("$FOTO" pixel "$png" $((X[$menu] + 3)) $((Y[$menu] + 20)))" "$superficie"
  done
  exec 3>&- 4<&-
  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""
done
[ "$fallos" -eq 0 ] || { echo "$fallos fallo(s)"; exit 1; }
echo "todo bien"
