#!/usr/bin/env bash
# Takes the README's screenshot of the editor window under a virtual X
# server (software OpenGL), with a fresh configuration: docs/captura.png.
# Usage: scripts/captura.sh [ruta de tolvani] [salida.png] [--oscuro]
set -euo pipefail
cd "$(dirname "$0")/.."

TOLVANI=${1:-build/src/main/tolvani}
SALIDA=${2:-docs/captura.png}
OSCURO=false
[ "${3:-}" = "--oscuro" ] && OSCURO=true
for p in Xvfb xdotool import; do
  command -v "$p" >/dev/null || { echo "Falta $p (scripts/instalar_dependencias.sh lo instala)" >&2; exit 1; }
done
[ -x "$TOLVANI" ] || { echo "No existe $TOLVANI: compile primero (scripts/compilar.sh)" >&2; exit 1; }

. scripts/xvfb_comun.sh

if $OSCURO; then
  mkdir -p "$TMP/config/tolvani"
  printf '{\n  "oscuro": true\n}' >"$TMP/config/tolvani/ajustes.json"
fi

arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

XDG_CONFIG_HOME="$TMP/config" "$TOLVANI" >"$TMP/salida.txt" 2>&1 &
APID=$!
WID=$(ventana_de "$APID" Tolvani)
[ -n "$WID" ] || { echo "La ventana no apareció:" >&2; cat "$TMP/salida.txt" >&2; exit 1; }

# The window draws only on input: a small move brings a settled frame.
sleep 1
xdotool mousemove 700 450 mousemove 702 452
sleep 1
mkdir -p "$(dirname "$SALIDA")"
import -window "$WID" "$SALIDA"
echo "Captura: $SALIDA"
