#!/usr/bin/env bash
# Screenshots of the Agente tab under a virtual X server (software OpenGL), in
# both themes: the empty tab, a turn at work, a failed turn, the revert
# button and the key form. Probes the flat fills of the user's bubble
# (#16a34a) and of the failure box (#3b1313 dark, #fee2e2 light).
# Usage: scripts/captura_agente.sh [carpeta de salida] [ruta de vitrina_agente]
set -euo pipefail
cd "$(dirname "$0")/.."

SALIDA=${1:-build/capturas_agente}
VITRINA=${2:-build/tests/agente/vitrina_agente}
for p in Xvfb xdotool import convert; do
  command -v "$p" >/dev/null || { echo "Falta $p (scripts/instalar_dependencias.sh lo instala)" >&2; exit 1; }
done
[ -x "$VITRINA" ] || { echo "No existe $VITRINA: compile el objetivo vitrina_agente" >&2; exit 1; }
mkdir -p "$SALIDA"

. scripts/xvfb_comun.sh

arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

FALLOS=0

# The colour at (x, y) of a screenshot, as "#rrggbb".
pixel() {
  convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr 'A-F' 'a-f' | sed 's/^/#/'
}

# Checks the flat left margin of the entry named $2 in the shot $1 against $3.
sondear() {
  local png=$1 nombre=$2 esperado=$3
  local linea
  linea=$(grep " $nombre\$" "$TMP/salida.txt" | tail -1 || true)
  [ -n "$linea" ] || { echo "  $nombre: no se dibujó" >&2; FALLOS=$((FALLOS + 1)); return; }
  read -r _ x0 y0 _ y1 _ <<<"$linea"
  local x=$((x0 + 5)) y=$(((y0 + y1) / 2))
  local visto
  visto=$(pixel "$png" "$x" "$y")
  if [ "$visto" = "$esperado" ]; then
    echo "  $nombre en ($x, $y): $visto"
  else
    echo "  $nombre en ($x, $y): $visto, se esperaba $esperado" >&2
    FALLOS=$((FALLOS + 1))
  fi
}

# One screenshot: name, then the showcase's arguments; each from a fresh
# configuration, with a service address that goes nowhere.
captura() {
  rm -rf "$TMP/config"
  TOLVANI_API_URL=http://127.0.0.1:9 captura_vitrina "$@"
}

for tema in claro oscuro; do
  extra=()
  [ "$tema" = oscuro ] && extra=(--oscuro)
  fallo_esperado="#fee2e2"
  [ "$tema" = oscuro ] && fallo_esperado="#3b1313"
  captura "agente_vacio_$tema" vacio "${extra[@]}"
  captura "agente_ocupado_$tema" ocupado "${extra[@]}"
  sondear "$SALIDA/agente_ocupado_$tema.png" "entrada:0" "#16a34a"
  captura "agente_fallo_$tema" fallo "${extra[@]}"
  sondear "$SALIDA/agente_fallo_$tema.png" "entrada:5" "$fallo_esperado"
  captura "agente_revertir_$tema" revertir "${extra[@]}"
  captura "agente_llave_$tema" llave "${extra[@]}"
done

if [ "$FALLOS" -gt 0 ]; then
  echo "$FALLOS sondeos fallaron" >&2
  exit 1
fi
