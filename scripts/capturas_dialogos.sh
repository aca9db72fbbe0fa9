#!/usr/bin/env bash
# Screenshots of the five dialogs (block, function, confirmation, breakpoint,
# help, and help scrolled to its end; the function editor and a declaration
# also grown) in the light and dark looks, in a 1100 × 700 window under a
# virtual X server of its own, and checks on flat areas: the backdrop dims
# what lies under it by 120/255, and the dialog's frame is #ffffff (light) or
# #121914 (dark); and the whole dialog lies inside the window. Usage: scripts/capturas_dialogos.sh <muestra_dialogos> [carpeta]
# [tema [dialogo...]]: one look (the suite runs the two side by side) and
# some of the dialogs.
set -uo pipefail

MUESTRA=${1:?uso: capturas_dialogos.sh <ruta de muestra_dialogos> [carpeta]}
SALIDA=${2:-capturas_dialogos}
TEMAS=${3:-claro oscuro}
DIALOGOS="${*:4}"
DIALOGOS=${DIALOGOS:-bloque funcion funcion-crece declarar-arreglo confirmar punto ayuda ayuda-final}
for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "falta $p: prueba omitida"; exit 77; }
done
[ -x "$MUESTRA" ] || { echo "No existe $MUESTRA" >&2; exit 1; }
mkdir -p "$SALIDA"

. "$(dirname "$(readlink -f "$0")")/xvfb_comun.sh"
fallos=0
falla() { echo "FALLA: $*"; fallos=$((fallos + 1)); }
bien() { echo "bien: $*"; }

arrancar_xvfb 1280x800x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

# The dialogs of one look are shown one after another by one start of the
# sample: the first named on its command line, each next one written to it
# (it reads them on its input), on a fresh editor each time. Its output is
# read as it comes, through a pipe: no polling.
empezar() {
  local tema=$1
  mkdir -p "$TMP/config-$tema"
  rm -f "$TMP/pedidos" "$TMP/salida" && mkfifo "$TMP/pedidos" "$TMP/salida"
  XDG_CONFIG_HOME="$TMP/config-$tema" "$MUESTRA" ninguno "$tema" <"$TMP/pedidos" >"$TMP/salida" 2>"$TMP/err" &
  APID=$!
  exec 3>"$TMP/pedidos" 4<"$TMP/salida"
  WID=""
  MOSTRADOS=0
}
terminar() {
  exec 3>&- 4<&-
  kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""
}

# Shows one dialog (the first call: the sample's own "ninguno"); leaves the
# picture in $SALIDA/$1-$2.png and the dialog's rectangle in RECT ("x y w h",
# or empty).
capturar() {
  local dialogo=$1 tema=$2 linea visto=""
  rm -f "$SALIDA/$dialogo-$tema.png"
  [ "$MOSTRADOS" -gt 0 ] && echo "$dialogo" >&3
  MOSTRADOS=$((MOSTRADOS + 1))
  RECT=""
  # The sample prints "ventana ..." with each dialog's ninth frame; a busy
  # machine gets 30 s.
  while read -r -t 30 -u 4 linea; do
    if [[ $linea == ventana* ]]; then visto=1; RECT=${linea#ventana }; break; fi
  done
  [ "$RECT" = "ninguna" ] && RECT=""
  [ -n "$visto" ] && [ -z "$WID" ] && WID=$(ventana_de "$APID" 'Tolvani dialogos')
  if [ -n "$visto" ] && [ -n "$WID" ]; then
    # Only the dialog need stand still.
    local zona="540x700+0+0"  # with no dialog, the side away from the console
    [ -n "$RECT" ] && zona=$(awk '{print $3 "x" $4 "+" $1 "+" $2}' <<<"$RECT")
    esperar_quieta "$WID" "$SALIDA/$dialogo-$tema.png" "$zona" || echo "aviso: la ventana no se asentó"
  else
    falla "$dialogo $tema: la ventana no apareció: $(head -c 300 "$TMP/err")"
  fi
}

# The colours of pixels of a picture, each as "r g b" (0-255) on a line of
# its own: the picture, then x y pairs.
pixeles() {
  local h
  for h in $("$FOTO" pixel "$@"); do
    echo "$((16#${h:0:2})) $((16#${h:2:2})) $((16#${h:4:2}))"
  done
}

cerca() {  # cerca "r g b" "r g b" tolerance
  local a=($1) b=($2)
  for i in 0 1 2; do
    local d=$(( ${a[$i]} - ${b[$i]} )); d=${d#-}
    [ "$d" -le "$3" ] || return 1
  done
}

for tema in $TEMAS; do
  empezar "$tema"
  capturar ninguno "$tema"
  base="$SALIDA/ninguno-$tema.png"
  if [ "$tema" = claro ]; then marco="255 255 255"; else marco="18 25 20"; fi
  for dialogo in $DIALOGOS; do
    capturar "$dialogo" "$tema"
    png="$SALIDA/$dialogo-$tema.png"
    [ -f "$png" ] || continue
    [ -n "$RECT" ] || { falla "$dialogo $tema: sin rectángulo de la ventana"; continue; }
    read -r x y w h <<<"$RECT"
    if [ "$y" -ge 0 ] && [ $((y + h)) -le 700 ]; then bien "$dialogo $tema: dentro de la ventana"; else falla "$dialogo $tema: $RECT sale de la ventana de 700"; fi
    # The frame's fill: the left margin halfway down, clear of text. The
    # backdrop: a point left of the dialog, dimmed by 120/255.
    bx=$((x / 2)); by=$((y + h / 2))
    { read -r px; read -r fondo; } < <(pixeles "$png" $((x + 10)) $((y + h / 2)) $bx $by)
    if cerca "$px" "$marco" 1; then bien "$dialogo $tema: marco $px"; else falla "$dialogo $tema: marco $px, esperado $marco"; fi
    antes=($(pixeles "$base" $bx $by))
    esperado="$((antes[0] * 135 / 255)) $((antes[1] * 135 / 255)) $((antes[2] * 135 / 255))"
    if cerca "$fondo" "$esperado" 2; then bien "$dialogo $tema: fondo $fondo"; else falla "$dialogo $tema: fondo $fondo, esperado $esperado"; fi
  done
  terminar
done

echo "Capturas en $SALIDA"
[ "$fallos" -eq 0 ]
