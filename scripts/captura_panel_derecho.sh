#!/usr/bin/env bash
# Screenshots of the right panel under a virtual X server (software OpenGL):
# each tab and the console, expanded and minimised, in both themes, with an
# example paused in a run. Writes PNGs into the given folder.
# Usage: scripts/captura_panel_derecho.sh [carpeta de salida] [ruta de vitrina_panel_derecho]
set -euo pipefail
cd "$(dirname "$0")/.."

SALIDA=${1:-build/capturas_panel_derecho}
VITRINA=${2:-build/tests/marco/vitrina_panel_derecho}
for p in Xvfb xdotool import; do
  command -v "$p" >/dev/null || { echo "Falta $p (scripts/instalar_dependencias.sh lo instala)" >&2; exit 1; }
done
[ -x "$VITRINA" ] || { echo "No existe $VITRINA: compile el objetivo vitrina_panel_derecho" >&2; exit 1; }
mkdir -p "$SALIDA"

. scripts/xvfb_comun.sh

arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }


for tema in claro oscuro; do
  extra=()
  [ "$tema" = oscuro ] && extra=(--oscuro)
  captura_vitrina "variables_$tema" 0 "${extra[@]}"
  captura_vitrina "agente_$tema" 1 "${extra[@]}"
  captura_vitrina "traza_$tema" 2 "${extra[@]}"
  captura_vitrina "codigo_$tema" 3 "${extra[@]}"
  captura_vitrina "referencia_$tema" 4 "${extra[@]}"
  captura_vitrina "consola_minimizada_$tema" 0 --min "${extra[@]}"
  captura_vitrina "esperando_$tema" 0 --esperando "${extra[@]}"
  captura_vitrina "error_$tema" 2 --error "${extra[@]}"
done
