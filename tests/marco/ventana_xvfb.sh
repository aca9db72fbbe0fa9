#!/usr/bin/env bash
# The editor window under a virtual X server of its own: title, initial and
# minimum size, icon, the light and dark top bar, an idle window that draws
# nothing, the error without a display, and a paste given up while the
# editor owns the clipboard. Usage: ventana_xvfb.sh <tolvani>
set -uo pipefail

TOLVANI=${1:?uso: ventana_xvfb.sh <ruta de tolvani>}
for p in Xvfb xprop xwininfo xdotool; do
  command -v "$p" >/dev/null || { echo "falta $p: prueba omitida"; exit 77; }
done

. "$(dirname "$(readlink -f "$0")")/../../scripts/xvfb_comun.sh"
fallos=0
falla() { echo "FALLA: $*"; fallos=$((fallos + 1)); }
bien() { echo "bien: $*"; }

# 1. No display: "Error: …" on stderr and exit code 1.
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$TMP/sin" "$TOLVANI" >"$TMP/out" 2>"$TMP/err"
rc=$?
if [ "$rc" -eq 1 ] && head -c 7 "$TMP/err" | grep -qx 'Error: '; then
  bien "sin pantalla: $(head -1 "$TMP/err")"
else
  falla "sin pantalla: código $rc, stderr: $(head -c 200 "$TMP/err")"
fi

# Our own X server on a free display number.
arrancar_xvfb 1600x1000x24 || { echo "FALLA: Xvfb no arrancó"; exit 1; }

# Starts the editor with a configuration folder, waiting for a title that
# holds the given text, and more arguments; sets APID and WID.
arrancar() {
  local config=$1 espera=${2:-sin guardar}
  shift; [ $# -gt 0 ] && shift
  XDG_CONFIG_HOME="$config" "$TOLVANI" "$@" >"$TMP/app.out" 2>&1 &
  APID=$!
  WID=""
  for _ in $(seq 300); do
    WID=$(xdotool search --pid "$APID" --name 'Tolvani' 2>/dev/null | head -1)
    if [ -n "$WID" ] && xprop -id "$WID" _NET_WM_NAME 2>/dev/null | grep -qF "$espera"; then break; fi
    sleep 0.1
  done
  [ -n "$WID" ]
}
parar() { kill "$APID" 2>/dev/null; wait "$APID" 2>/dev/null; APID=""; }

# The colour of one pixel of the screen (hex), after moves that draw frames:
# as soon as it is $3, else once the window has drawn it (not black) the
# same in two reads; a busy machine gets about 15 s for its first frames.
pixel() {
  local c previo=""
  for _ in $(seq 30); do
    xdotool mousemove 700 450 mousemove 702 452
    sleep 0.3
    c=$("$FOTO" pixeles root "$1" "$2")
    [ "$c" = "$3" ] && break
    [ "$c" != "000000" ] && [ "$c" = "$previo" ] && break
    previo=$c
  done
  echo "$c"
}

# 2. Fresh configuration but for a minimised console (the expanded one's
# glow asks for a frame every 0.3 s): title, sizes, icon, light top bar.
mkdir -p "$TMP/claro/tolvani"
printf '{\n  "consola_min": true\n}' >"$TMP/claro/tolvani/ajustes.json"
if arrancar "$TMP/claro"; then
  titulo=$(xprop -id "$WID" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')
  [ "$titulo" = "Mayor de tres — sin guardar · Tolvani" ] && bien "título: $titulo" || falla "título: $titulo"
  xprop -id "$WID" WM_NORMAL_HINTS | grep -q 'minimum size: 1100 by 700' \
    && bien "tamaño mínimo 1100 × 700" || falla "tamaño mínimo: $(xprop -id "$WID" WM_NORMAL_HINTS)"
  geo=$(xwininfo -id "$WID")
  ancho=$(echo "$geo" | sed -n 's/^ *Width: //p')
  alto=$(echo "$geo" | sed -n 's/^ *Height: //p')
  [ "$ancho" = 1440 ] && [ "$alto" = 900 ] && bien "tamaño inicial 1440 × 900" || falla "tamaño inicial $ancho × $alto"
  x0=$(echo "$geo" | sed -n 's/^ *Absolute upper-left X: *//p')
  y0=$(echo "$geo" | sed -n 's/^ *Absolute upper-left Y: *//p')
  icono=$(xprop -id "$WID" -notype 32c _NET_WM_ICON)
  [[ "$icono" == "_NET_WM_ICON = 256, 256, "* ]] \
    && bien "icono de 256 × 256" || falla "sin icono"
  c=$(pixel $((x0 + 700)) $((y0 + 6)) f2f3f2)  # above the toolbar's controls
  [ "$c" = f2f3f2 ] && bien "barra superior clara $c" || falla "barra superior clara: $c"
  c=$(pixel $((x0 + 1300)) $((y0 + 830)) 030604)
  [ "$c" = 030604 ] && bien "consola minimizada $c" || falla "consola minimizada: $c"

  # 3. Idle with no timers (console minimised): no frame, so (almost) no
  # processor time.
  sleep 1
  t1=$(awk '{print $14 + $15}' "/proc/$APID/stat")
  sleep 2
  t2=$(awk '{print $14 + $15}' "/proc/$APID/stat")
  [ $((t2 - t1)) -le 2 ] && bien "en reposo: $((t2 - t1)) ticks en 2 s" || falla "en reposo gasta $((t2 - t1)) ticks en 2 s"
  parar
else
  falla "la ventana no apareció: $(head -c 300 "$TMP/app.out")"
fi

# 4. The saved dark theme is there from the first frame.
mkdir -p "$TMP/oscuro/tolvani"
cat >"$TMP/oscuro/tolvani/ajustes.json" <<'JSON'
{
  "modelo": "",
  "recientes": [],
  "velocidad": 1,
  "fijo_izq": true,
  "fijo_der": true,
  "depurar": true,
  "consola_min": false,
  "oscuro": true
}
JSON
if arrancar "$TMP/oscuro"; then
  geo=$(xwininfo -id "$WID")
  x0=$(echo "$geo" | sed -n 's/^ *Absolute upper-left X: *//p')
  y0=$(echo "$geo" | sed -n 's/^ *Absolute upper-left Y: *//p')
  c=$(pixel $((x0 + 700)) $((y0 + 6)) 0a0e0b)  # above the toolbar's controls
  [ "$c" = 0a0e0b ] && bien "barra superior oscura $c" || falla "barra superior oscura: $c"
  c=$(pixel $((x0 + 1060)) $((y0 + 800)) 030604)
  [ "$c" = 030604 ] && bien "consola en el tema oscuro $c" || falla "consola en el tema oscuro: $c"
  parar
else
  falla "la ventana oscura no apareció"
fi

# 5. A program file among the arguments is opened at start; a mode word
# after it does not take the command-line road.
mkdir -p "$TMP/archivo"
printf '%s' '{"format": "tolvani", "version": 1, "title": "Inicial", "functions": [{"id": "f1", "name": "Main", "body": []}]}' >"$TMP/inicial.tolvani"
if arrancar "$TMP/archivo" "inicial.tolvani" "$TMP/inicial.tolvani" --validar; then
  titulo=$(xprop -id "$WID" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')
  [ "$titulo" = "Inicial — inicial.tolvani · Tolvani" ] && bien "archivo inicial: $titulo" || falla "archivo inicial: $titulo"
  parar
else
  falla "la ventana con archivo inicial no apareció: $(head -c 300 "$TMP/app.out")"
fi

# 6. The editor owns the clipboard (Código, "Copiar") and a client asks for
# its text, then closes the window the text was to go to: the reply fails
# on the X server, and the editor must go on (Xlib's own handler exited).
if arrancar "$TMP/portapapeles"; then
  xdotool mousemove --window "$WID" 1254 82 click 1
  sleep 0.5
  xdotool mousemove --window "$WID" 1381 134 click 1
  sleep 0.5
  duenio=$("$FOTO" pegado_perdido)
  sleep 1
  if [ "$duenio" = 0 ]; then
    falla "el portapapeles no quedó en el editor tras «Copiar»"
  elif kill -0 "$APID" 2>/dev/null && xprop -id "$WID" _NET_WM_NAME >/dev/null 2>&1; then
    bien "un pegado abandonado no cierra el editor"
  else
    falla "el editor terminó tras un pegado abandonado: $(tail -c 300 "$TMP/app.out")"
  fi
  parar
else
  falla "la ventana del portapapeles no apareció: $(head -c 300 "$TMP/app.out")"
fi

[ "$fallos" -eq 0 ]
