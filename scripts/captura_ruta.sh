#!/usr/bin/env bash
# The editor's own path dialog in the real window, on a machine with no file
# chooser (a PATH without zenity or kdialog): an untitled program saved with
# Ctrl+S through the path field, then a new program, then the saved file
# opened again with Ctrl+O. Screenshots of the dialog in both themes.
# Usage: scripts/captura_ruta.sh <tolvani> [carpeta de salida]
# Exit 0: everything as expected; 1: something failed; 77: tools missing.
set -uo pipefail
cd "$(dirname "$0")/.."

TOLVANI=${1:?uso: captura_ruta.sh <ruta de tolvani> [carpeta de salida]}
SALIDA=${2:-build/capturas}
for p in Xvfb xdotool xprop; do
  command -v "$p" >/dev/null || { echo "falta $p: prueba omitida"; exit 77; }
done
mkdir -p "$SALIDA"
TOLVANI=$(readlink -f "$TOLVANI")

. scripts/xvfb_comun.sh
fallos=0
falla() { echo "FALLA: $*"; fallos=$((fallos + 1)); }
bien() { echo "bien: $*"; }

arrancar_xvfb 1600x1000x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

# An empty PATH for the editor alone: no chooser can be found.
mkdir -p "$TMP/sin-programas" "$TMP/docs"

titulo() { xprop -id "$WID" _NET_WM_NAME 2>/dev/null | sed 's/^[^"]*"//; s/"$//'; }
# Waits up to 30 s (a busy machine) for a title holding $1.
esperar_titulo() {
  for _ in $(seq 300); do
    titulo | grep -qF "$1" && return 0
    sleep 0.1
  done
  return 1
}
# Starts the editor in folder $TMP/docs with configuration $1 (light or dark).
arrancar() {
  mkdir -p "$TMP/$1/tolvani"
  local oscuro=false
  [ "$1" = oscuro ] && oscuro=true
  printf '{\n  "consola_min": true,\n  "oscuro": %s\n}' "$oscuro" >"$TMP/$1/tolvani/ajustes.json"
  (cd "$TMP/docs" && PATH="$TMP/sin-programas" XDG_CONFIG_HOME="$TMP/$1" exec "$TOLVANI" >"$TMP/app.out" 2>&1) &
  APID=$!
  WID=$(ventana_de "$APID" Tolvani)
  [ -n "$WID" ] || return 1
  esperar_titulo "sin guardar" || return 1
  sleep 0.5
  xdotool windowmove "$WID" 0 0
  xdotool windowfocus "$WID"
  sleep 0.3
}
parar() { kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""; }
tecla() { xdotool key "$@"; sleep 0.4; }
# A shortcut: the modifiers are read when a frame starts, so they stay held
# across the frame that takes the key.
atajo() {
  local mods=("${@:1:$#-1}") k=${!#} m
  for m in "${mods[@]}"; do xdotool keydown "$m"; done
  sleep 0.2
  xdotool keydown "$k"
  sleep 0.2
  xdotool keyup "$k"
  sleep 0.2
  for m in "${mods[@]}"; do xdotool keyup "$m"; done
  sleep 0.4
}
# Replaces the path field's text (it has the keyboard) and presses Enter.
escribir_ruta() {
  atajo ctrl a
  xdotool type --delay 20 "$1"
  sleep 0.3
  tecla Return
}
captura() {
  xdotool mousemove 1300 850 mousemove 1301 851
  sleep 0.2
  esperar_quieta "$WID" "$SALIDA/$1.png" || echo "aviso: la ventana no se asentó"
  echo "captura: $SALIDA/$1.png"
}

if arrancar claro; then
  # Saving the untitled program asks for a path in the window itself.
  atajo ctrl s
  captura dialogo-ruta-claro
  escribir_ruta "$TMP/docs/falta/tarea"
  [ -e "$TMP/docs/tarea.tolvani" ] && falla "guardó en una carpeta que no existe" || bien "una carpeta que no existe se rechaza"
  captura dialogo-ruta-rechazo-claro
  escribir_ruta "$TMP/docs/tarea"
  if esperar_titulo "tarea.tolvani" && [ -s "$TMP/docs/tarea.tolvani" ]; then
    bien "guardado sin selector: $(titulo)"
  else
    falla "no se guardó: título «$(titulo)», $(ls "$TMP/docs")"
  fi
  # A new program, then the saved one opened again through the field.
  atajo ctrl n
  esperar_titulo "Programa sin título" && bien "programa nuevo" || falla "Ctrl+N: $(titulo)"
  atajo ctrl o
  escribir_ruta "tarea.tolvani"  # relative to the folder shown
  esperar_titulo "Mayor de tres — tarea.tolvani" && bien "reabierto: $(titulo)" || falla "no se reabrió: $(titulo)"
  parar
else
  falla "la ventana no apareció: $(head -c 300 "$TMP/app.out")"
fi

if arrancar oscuro; then
  atajo ctrl shift s
  captura dialogo-ruta-oscuro
  tecla Escape
  sleep 0.3
  [ "$(ls "$TMP/docs" | wc -l)" -eq 1 ] && bien "Esc no escribe nada" || falla "Esc escribió: $(ls "$TMP/docs")"
  parar
else
  falla "la ventana oscura no apareció: $(head -c 300 "$TMP/app.out")"
fi

[ "$fallos" -eq 0 ] || { echo "$fallos fallo(s)"; exit 1; }
echo "todo bien"
