# Sourced by every script that opens the real window: a virtual X server of
# the script's own, the windows it opens, the showcase programs' screenshots.
#
# -noreset: by default the server resets whenever its last client leaves
# (each window the scripts close, each xdotool call or screenshot), and a
# window opened during that reset fails with "Failed to open display", more
# often the busier the machine.
#
# Sourcing it makes the script's scratch folder TMP and a trap that, on exit,
# closes the window last opened (APID) and the server (XPID) and removes TMP.
#
# Screenshots and pixel probes go through FOTO, tests/estilo/foto_ventana
# (each ImageMagick call costs a few tenths of a second of start-up): the
# suite names it in FOTO_VENTANA, a script run by hand finds it in build/.
FOTO=${FOTO_VENTANA:-$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/../build/tests/estilo/foto_ventana}
[ -x "$FOTO" ] || { echo "FALLA: no existe $FOTO (compile el objetivo foto_ventana)" >&2; exit 1; }
TMP=$(mktemp -d)
XPID=""
APID=""
cerrar_ventana_y_xvfb() {
  [ -n "$APID" ] && kill "$APID" 2>/dev/null && wait "$APID" 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null || true
  rm -rf "$TMP"
}
trap cerrar_ventana_y_xvfb EXIT

# Usage: arrancar_xvfb ANCHOxALTOxPROFUNDIDAD; sets XPID and DISPLAY;
# returns 1 when the server did not start.
arrancar_xvfb() {
  local listo
  listo=$(mktemp)
  # Xvfb picks a free display number and writes it once it accepts clients.
  Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3>"$listo" 2>/dev/null &
  XPID=$!
  for _ in $(seq 200); do
    [ -s "$listo" ] && break
    kill -0 "$XPID" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -s "$listo" ]; then
    rm -f "$listo"
    return 1
  fi
  export DISPLAY=":$(head -1 "$listo")"
  export LIBGL_ALWAYS_SOFTWARE=1
  rm -f "$listo"
}

# The id of the first window of process $1 whose name matches $2, after up
# to 30 s of waiting (a busy machine); empty when none appeared.
ventana_de() {
  local wid=""
  for _ in $(seq 300); do
    wid=$(xdotool search --pid "$1" --name "$2" 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  echo "$wid"
}

# One screenshot of a showcase program ($VITRINA) in $SALIDA/NAME.png: the
# name, then the showcase's arguments. Uses the caller's TMP and APID (its
# exit trap kills what is left); the showcase prints "listo" once its
# scripted state is drawn.
captura_vitrina() {
  local nombre=$1
  shift
  mkdir -p "$TMP/config"
  XDG_CONFIG_HOME="$TMP/config" "$VITRINA" "$@" >"$TMP/salida.txt" 2>&1 &
  APID=$!
  local wid
  wid=$(ventana_de "$APID" Tolvani)
  [ -n "$wid" ] || { echo "La ventana no apareció:" >&2; cat "$TMP/salida.txt" >&2; exit 1; }
  for _ in $(seq 300); do grep -q listo "$TMP/salida.txt" && break; sleep 0.1; done
  xdotool mousemove 700 450
  esperar_quieta "$wid" "$SALIDA/$nombre.png" || echo "aviso: la ventana no se asentó" >&2
  kill "$APID" 2>/dev/null && wait "$APID" 2>/dev/null || true
  APID=""
  echo "$SALIDA/$nombre.png"
}

# sondear PNG TEMA "x y what light dark"...: each probe's pixel against the
# colour of theme TEMA (claro or oscuro); a mismatch adds one to the
# caller's `fallos`.
sondear() {
  local png=$1 tema=$2 s x y que claro oscuro esperado leido
  shift 2
  for s in "$@"; do
    read -r x y que claro oscuro <<<"$s"
    esperado=$claro
    [ "$tema" = oscuro ] && esperado=$oscuro
    leido=$("$FOTO" pixel "$png" "$x" "$y")
    if [ "$leido" = "$esperado" ]; then
      echo "  bien: $que ($x, $y) #$leido"
    else
      echo "  FALLA: $que ($x, $y) #$leido, se esperaba #$esperado"
      fallos=$((fallos + 1))
    fi
  done
}

# Shots of window $1 until two in a row, a moment apart, are the same (in
# region $3, W×H+X+Y, when given: an animation may run elsewhere): the
# frames that input brings have been drawn. The last shot goes to $2 (its
# format by its extension). Up to 30 s on a busy machine; returns non-zero
# if the window never settled (the last shot is kept all the same).
esperar_quieta() {
  "$FOTO" quieta "$1" "$2" ${3:+"$3"}
}

# Waits until the window of process $1 has spent no processor time for 3 s
# (a run it started has ended), at most 900 s, reading its resident set
# every half second; PICO is then the largest (MiB, from $2 or 0). Returns
# non-zero if the process ended.
esperar_fin_de_corrida() {
  local pid=$1 quieto=0 t0 anterior c r
  PICO=${2:-0}
  cpu_de() { awk '{print $14 + $15}' "/proc/$1/stat"; }
  t0=$(date +%s)
  anterior=$(cpu_de "$pid")
  while [ "$quieto" -lt 6 ] && [ $(( $(date +%s) - t0 )) -lt 900 ]; do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || return 1
    r=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$pid/status")
    [ "$r" -gt "$PICO" ] && PICO=$r
    c=$(cpu_de "$pid")
    if [ $((c - anterior)) -le 5 ]; then quieto=$((quieto + 1)); else quieto=0; fi
    anterior=$c
  done
}
