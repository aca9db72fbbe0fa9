#!/usr/bin/env bash
# The canvas under a student's hands in the real window, under a virtual X
# server of its own, at 1440 × 900 with both side bars pinned:
#  - while a run waits at an input box, the speed list, the run-target list
#    and the compact "Vista" list open and stay open, a double click on a
#    block opens its editor, and Ctrl+0 gives the real size back;
#  - a fitted view is fitted again after a resize and after leaving the wide
#    view with Esc (the same picture as before).
# Lists and dialogs are told by the screen changing where they show and
# staying changed a moment later. Usage: entrada_xvfb.sh <tolvani> [parte...]
# (1, 2 or both: the suite runs the two parts as tests of their own).
set -uo pipefail

TOLVANI=${1:?uso: entrada_xvfb.sh <ruta de tolvani> [parte...]}
PARTES=" ${*:2} "
[ "$PARTES" = "  " ] && PARTES=" 1 2 "
parte() { [[ "$PARTES" == *" $1 "* ]]; }
for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "falta $p: prueba omitida"; exit 77; }
done
AQUI=$(dirname "$(readlink -f "$0")")
FIXTURE=$AQUI/datos/entrada_en_funcion.tolvani
. "$AQUI/../../scripts/xvfb_comun.sh"
fallos=0
falla() { echo "FALLA: $*"; fallos=$((fallos + 1)); }
bien() { echo "bien: $*"; }

arrancar_xvfb 1600x1000x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

# A frame is drawn on input: two small moves where nothing reacts.
despertar() {
  xdotool mousemove 20 880 mousemove 21 881
  sleep "${1:-0.1}"
}
# Shot $1 of the window once it has settled.
foto() {
  despertar
  esperar_quieta "$WID" "$TMP/$1.ppm" || echo "aviso: la ventana no se asentó"
  # GUARDAR=folder keeps every shot, to look at.
  [ -z "${GUARDAR:-}" ] || "$FOTO" convertir "$TMP/$1.ppm" "$GUARDAR/$1.png"
}
# How many pixels differ between two shots inside W×H+X+Y.
diferencia() {
  "$FOTO" diferencia "$TMP/$1.ppm" "$TMP/$2.ppm" "$3"
}
# Shot $2 differs from shot $1 in region $3 by more than a caret's blink.
cambio() { [ "$(diferencia "$1" "$2" "$3")" -gt 400 ]; }
igual() { [ "$(diferencia "$1" "$2" "$3")" -lt 50 ]; }
# hasta cambio|igual A B ZONA: takes shot B (as it is, not settled) until it
# compares with shot A as asked inside ZONA; a busy machine gets 30 s and
# more. The caller still checks the result.
hasta() {
  local i
  for i in $(seq 60); do
    despertar
    "$FOTO" tomar "$WID" "$TMP/$3.ppm"
    if "$1" "$2" "$3" "$4"; then
      [ -z "${GUARDAR:-}" ] || "$FOTO" convertir "$TMP/$3.ppm" "$GUARDAR/$3.png"
      return 0
    fi
    sleep 0.3
    [ "$i" -gt 10 ] && sleep 0.3
  done
  return 1
}

arrancar() {
  local ancho=$1 alto=$2
  shift 2
  mkdir -p "$TMP/config/tolvani"
  # "Instantáneo", so F5 reaches the input at once; the console minimised
  # (its glow repaints every 0.3 s).
  printf '{\n  "velocidad": 4,\n  "consola_min": true\n}' >"$TMP/config/tolvani/ajustes.json"
  XDG_CONFIG_HOME="$TMP/config" "$TOLVANI" "$@" >"$TMP/app.out" 2>&1 &
  APID=$!
  WID=$(ventana_de "$APID" Tolvani)
  [ -n "$WID" ] || { echo "FALLA: la ventana no apareció"; cat "$TMP/app.out"; exit 1; }
  xdotool windowmove "$WID" 0 0 windowsize --sync "$WID" "$ancho" "$alto"
  # A busy machine may take a while before the first frames: the status
  # bar drawn at the window's new bottom.
  esperar_dibujo "$ancho" "$alto" || { echo "FALLA: la ventana no se dibujó a $ancho × $alto"; exit 1; }
  xdotool windowfocus --sync "$WID"
}
# Waits until the window is $1 × $2 and its status bar shows at the bottom.
esperar_dibujo() {
  local i
  for i in $(seq 100); do
    despertar
    "$FOTO" tomar "$WID" "$TMP/dibujo.ppm" 2>/dev/null || { sleep 0.3; continue; }
    [ "$("$FOTO" medidas "$TMP/dibujo.ppm")" = "$1 $2" ] &&
      [ "$("$FOTO" pixel "$TMP/dibujo.ppm" 6 $(($2 - 4)))" = f2f3f2 ] && return 0
    sleep 0.3
  done
  return 1
}
parar() { kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""; }
# A shortcut with its modifier held across a frame, as a hand holds it;
# each key press counts with the modifiers it was made with. With a
# region and two shots (hasta's arguments), the modifier is let go once
# the screen shows the result; without, after a fixed while.
atajo() {
  local mod=$1 k=$2
  shift 2
  xdotool keydown "$mod"
  sleep 0.3
  xdotool key "$k"
  if [ $# -gt 0 ]; then
    hasta "$@"
  else
    sleep 1
  fi
  xdotool keyup "$mod"
  sleep 0.3
}

if parte 1; then
# ---- 1. While the run waits for input, at 1100 × 700 (the compact header) ----
# Where things are, both side bars pinned.
LISTA_DESTINO="600 31"
LISTA_VELOCIDAD="673 31"
LISTA_VISTA="640 83"
ZONA_LISTAS="330x250+540+45"
BLOQUE="466 275"             # "Cadena nombre"
CAMPO="420 566"              # the input box's text field
LIENZO_CHICO="400x300+280+110"  # above the input box
BARRA_ESTADO="200x24+10+672"
CAJA="340x110+297+485"       # the input box

arrancar 1100 700 "$FIXTURE"
foto sin_caja
xdotool key F5
hasta cambio sin_caja con_caja "$CAJA" || falla "F5 no llegó a la caja de entrada"
foto antes
for lista in destino velocidad vista; do
  case $lista in
    destino) xy=$LISTA_DESTINO ;;
    velocidad) xy=$LISTA_VELOCIDAD ;;
    vista) xy=$LISTA_VISTA ;;
  esac
  # shellcheck disable=SC2086
  xdotool mousemove $xy
  sleep 0.5
  xdotool click 1
  hasta cambio antes "abierta_$lista" "$ZONA_LISTAS"
  # Open still after the caret's blinks and the frames they bring.
  sleep 1.5
  foto "sigue_$lista"
  if cambio antes "abierta_$lista" "$ZONA_LISTAS" && cambio antes "sigue_$lista" "$ZONA_LISTAS"; then
    bien "la lista $lista se abre y sigue abierta con la caja de entrada"
  else
    falla "la lista $lista no se abrió o se cerró sola"
  fi
  xdotool key Escape
  xdotool mousemove 1000 500 click 1
  # Closed again; the next list starts from the screen as it is then.
  if hasta igual antes "cerrada_$lista" "$ZONA_LISTAS"; then cp "$TMP/cerrada_$lista.ppm" "$TMP/antes.ppm"; else foto antes; fi
done

# Ctrl+0 while the box shows, its field holding the keyboard: zoomed out
# twice, then back to the real size.
xdotool mousemove $CAMPO click 1
foto real
atajo ctrl minus cambio real alejada_1 "$LIENZO_CHICO"
atajo ctrl minus cambio alejada_1 alejada "$LIENZO_CHICO"
atajo ctrl 0 igual real de_nuevo "$LIENZO_CHICO"
if cambio real alejada "$LIENZO_CHICO" && igual real de_nuevo "$LIENZO_CHICO"; then
  bien "Ctrl+− y Ctrl+0 actúan con la caja de entrada a la vista"
else
  falla "Ctrl+0 no devolvió el tamaño real ($(diferencia real de_nuevo "$LIENZO_CHICO") píxeles distintos)"
fi

# A double click on a block opens its editor: the backdrop darkens the
# whole window, the status bar too.
foto sin_dialogo
# shellcheck disable=SC2086
xdotool mousemove $BLOQUE click --repeat 2 --delay 80 1
hasta cambio sin_dialogo con_dialogo "$BARRA_ESTADO"
if cambio sin_dialogo con_dialogo "$BARRA_ESTADO"; then
  bien "el doble clic abre el editor del bloque con la caja de entrada a la vista"
else
  falla "el doble clic no abrió el editor del bloque"
fi
parar
fi

# ---- 2. The view fitted again, at 1440 × 900 ----
if parte 2; then
LIENZO="600x330+300+120"
arrancar 1440 900 "$FIXTURE"
atajo shift 1
foto ajustada
# The smaller size drawn first, so that the check below sees a refit and
# not the picture from before.
xdotool windowsize --sync "$WID" 1100 700
esperar_dibujo 1100 700 || falla "la ventana no se dibujó a 1100 × 700"
xdotool windowsize --sync "$WID" 1440 900
esperar_dibujo 1440 900 || falla "la ventana no se dibujó de nuevo a 1440 × 900"
hasta igual ajustada reajustada "$LIENZO"
if igual ajustada reajustada "$LIENZO"; then
  bien "tras cambiar el tamaño de la ventana la vista se ajusta de nuevo"
else
  falla "la vista no se ajustó al tamaño de la ventana ($(diferencia ajustada reajustada "$LIENZO"))"
fi
xdotool key f
hasta cambio ajustada amplia "$LIENZO"
xdotool key Escape
hasta igual ajustada de_vuelta "$LIENZO"
if cambio ajustada amplia "$LIENZO" && igual ajustada de_vuelta "$LIENZO"; then
  bien "al salir de la vista amplia con Esc la vista se ajusta de nuevo"
else
  falla "tras Esc la vista no se ajustó ($(diferencia ajustada de_vuelta "$LIENZO"))"
fi
parar
fi

[ "$fallos" -eq 0 ] || { echo "$fallos fallos"; exit 1; }
echo "todo bien"
