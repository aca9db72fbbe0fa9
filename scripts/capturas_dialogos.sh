#!/usr/bin/env bash
# Screenshots of the five dialogs (block, function, confirmation, breakpoint,
# help, and help scrolled to its end) in the light and dark looks, in a 1100 × 700 window under a virtual X
# server of its own, and checks on flat areas: the backdrop dims what lies
# under it by 120/255, and the dialog's frame is #ffffff (light) or #121914
# (dark). Usage: scripts/capturas_dialogos.sh <muestra_dialogos> [carpeta]
# [tema [dialogo...]]: one look and some of the dialogs, so the test can be
# dealt among several processes.
set -uo pipefail

MUESTRA=${1:?uso: capturas_dialogos.sh <ruta de muestra_dialogos> [carpeta]}
SALIDA=${2:-capturas_dialogos}
TEMAS=${3:-claro oscuro}
DIALOGOS="${*:4}"
DIALOGOS=${DIALOGOS:-bloque funcion confirmar punto ayuda ayuda-final}
for p in Xvfb xdotool import convert; do
  command -v "$p" >/dev/null || { echo "falta $p: prueba omitida"; exit 77; }
done
[ -x "$MUESTRA" ] || { echo "No existe $MUESTRA" >&2; exit 1; }
mkdir -p "$SALIDA"

. "$(dirname "$(readlink -f "$0")")/xvfb_comun.sh"
fallos=0
falla() { echo "FALLA: $*"; fallos=$((fallos + 1)); }
bien() { echo "bien: $*"; }

arrancar_xvfb 1280x800x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

# Runs one dialog in one look; leaves the picture in $SALIDA/$1-$2.png and
# the dialog's rectangle in RECT ("x y w h", or empty).
capturar() {
  local dialogo=$1 tema=$2
  mkdir -p "$TMP/config-$tema"
  XDG_CONFIG_HOME="$TMP/config-$tema" "$MUESTRA" "$dialogo" "$tema" >"$TMP/out" 2>&1 &
  APID=$!
  local wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --pid "$APID" --name 'Tolvani dialogos' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && grep -q '^ventana' "$TMP/out" && break
    sleep 0.1
  done
  RECT=$(grep '^ventana' "$TMP/out" | head -1 | cut -d' ' -f2-)
  [ "$RECT" = "ninguna" ] && RECT=""
  if [ -n "$wid" ]; then
    # The sample draws frame after frame; "ventana" comes with the ninth.
    # Only the dialog need stand still.
    local zona="540x700+0+0"  # with no dialog, the side away from the console
    [ -n "$RECT" ] && zona=$(awk '{print $3 "x" $4 "+" $1 "+" $2}' <<<"$RECT")
    esperar_quieta "$wid" "$SALIDA/$dialogo-$tema.png" "$zona" || echo "aviso: la ventana no se asentó"
  else
    falla "$dialogo $tema: la ventana no apareció: $(head -c 300 "$TMP/out")"
  fi
  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""
}

# The colour of one pixel as "r g b" (0-255).
pixel() {
  convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)] %[fx:int(255*p{'"$2"','"$3"'}.g)] %[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

cerca() {  # cerca "r g b" "r g b" tolerance
  local a=($1) b=($2)
  for i in 0 1 2; do
    local d=$(( ${a[$i]} - ${b[$i]} )); d=${d#-}
    [ "$d" -le "$3" ] || return 1
  done
}

for tema in $TEMAS; do
  capturar ninguno "$tema"
  base="$SALIDA/ninguno-$tema.png"
  if [ "$tema" = claro ]; then marco="255 255 255"; else marco="18 25 20"; fi
  for dialogo in $DIALOGOS; do
    capturar "$dialogo" "$tema"
    png="$SALIDA/$dialogo-$tema.png"
    [ -f "$png" ] || continue
    [ -n "$RECT" ] || { falla "$dialogo $tema: sin rectángulo de la ventana"; continue; }
    read -r x y w h <<<"$RECT"
    # The frame's fill: the left margin halfway down, clear of text.
    px=$(pixel "$png" $((x + 10)) $((y + h / 2)))
    if cerca "$px" "$marco" 1; then bien "$dialogo $tema: marco $px"; else falla "$dialogo $tema: marco $px, esperado $marco"; fi
    # The backdrop: a point left of the dialog, dimmed by 120/255.
    bx=$((x / 2)); by=$((y + h / 2))
    antes=($(pixel "$base" $bx $by))
    esperado="$((antes[0] * 135 / 255)) $((antes[1] * 135 / 255)) $((antes[2] * 135 / 255))"
    px=$(pixel "$png" $bx $by)
    if cerca "$px" "$esperado" 2; then bien "$dialogo $tema: fondo $px"; else falla "$dialogo $tema: fondo $px, esperado $esperado"; fi
  done
done

echo "Capturas en $SALIDA"
[ "$fallos" -eq 0 ]
