# Sourced by every script that opens the real window: starts a virtual X
# server of the script's own and exports DISPLAY for it.
#
# -noreset: by default the server resets whenever its last client leaves
# (each window the scripts close, each xdotool or import call), and a
# window opened during that reset fails with "Failed to open display", more
# often the busier the machine.
#
# Usage: arrancar_xvfb ANCHOxALTOxPROFUNDIDAD; sets XPID (the caller kills
# it on exit) and DISPLAY; returns 1 when the server did not start.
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
