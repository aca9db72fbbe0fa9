#!/usr/bin/env bash
# Right panel and window figures:
#  - time per frame of the right panel on a windowless ImGui: the Traza tab
#    with 5 000 entries, a console of 20 000 lines, the Variables tab with a
#    1 000 000-element array, the Código tab of a 2 000-block program;
#  - under a virtual X server of its own with Mesa's software renderer, at
#    1440 × 900: the real window with a program filling a 1 000 000-element
#    array ("Instantáneo" in the window against without, frames per second,
#    memory), then the editor at rest with the console expanded (CPU over
#    10 s, in front and not) and its heap; with heaptrack installed, the
#    heap the editor's own code holds at rest apart from the GL driver's.
# Usage: bench/panel_derecho.sh [carpeta de compilación]   (default: a Release build in build-bench-gui)
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=${1:-build-bench-gui}
if [ -z "${1:-}" ]; then
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target bench_panel_derecho bench_ventana_arreglo tolvani -- -j3 >/dev/null
fi
"$construccion"/bench/panel_derecho/bench_panel_derecho

for p in Xvfb xdotool; do
  command -v "$p" >/dev/null || { echo "Falta $p: sin cifras de la ventana"; exit 0; }
done
. scripts/xvfb_comun.sh
arrancar_xvfb 1600x1000x24 || { echo "Xvfb no arrancó" >&2; exit 1; }

"$construccion"/bench/panel_derecho/bench_ventana_arreglo

# CPU time (user + system, all threads) of process $1, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Private dirty memory of process $1 in MB: [heap] and anonymous mappings,
# leaving out files (the GL driver's libraries) and device mappings.
monticulo() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / {n = $6} /^Private_Dirty:/ {if (n == "" || n == "[heap]") s += $2}
       END {printf "%.0f MB", s / 1024}' "/proc/$1/smaps"
}

mkdir -p "$TMP/config/tolvani"
printf '{\n  "consola_min": false\n}' >"$TMP/config/tolvani/ajustes.json"
XDG_CONFIG_HOME="$TMP/config" "$construccion"/src/main/tolvani >/dev/null 2>&1 &
APID=$!
wid=$(ventana_de "$APID" Tolvani)
sleep 3
hz=$(getconf CLK_TCK)
reposo() {
  local t0 t1
  t0=$(ticks "$APID"); sleep 10; t1=$(ticks "$APID")
  awk -v a="$t0" -v b="$t1" -v hz="$hz" 'BEGIN {printf "%.1f %% de un núcleo", (b - a) / hz / 10 * 100}'
}
echo "Editor en reposo con la consola desplegada (\"Mayor de tres\"), 10 s:"
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool mousemove 700 450 mousemove 702 452; sleep 1
echo "  con la ventana al frente: $(reposo)"

# Another window takes the focus.
xterm_pid=""
if command -v xmessage >/dev/null; then
  xmessage -geometry 200x50+1300+900 foco >/dev/null 2>&1 & xterm_pid=$!
  sleep 1
  xdotool windowfocus --sync "$(xdotool search --pid "$xterm_pid" | head -1)" 2>/dev/null || true
  echo "  con otra ventana al frente: $(reposo)"
  kill "$xterm_pid" 2>/dev/null || true
fi
echo "  residente $(awk '/^VmRSS/ {printf "%.0f MB", $2 / 1024}' "/proc/$APID/status"), montículo y memoria anónima privada $(monticulo "$APID")"

# What the heap and anonymous mappings hold is partly Mesa's: the window's
# back buffer, the font texture, the compiled shaders. Where heaptrack is
# installed, the editor runs at rest under it and the allocations still
# live at the end are split by whether the GL driver or the X libraries
# made them.
if command -v heaptrack >/dev/null && command -v heaptrack_print >/dev/null; then
  # Without the exit trap, which must not run when heaptrack ends.
  (trap - EXIT; XDG_CONFIG_HOME="$TMP/config" exec heaptrack -o "$TMP/reposo" "$construccion"/src/main/tolvani-ventana >/dev/null 2>&1) &
  HPID=$!
  editor=""
  for _ in $(seq 100); do
    editor=$(pgrep -P "$HPID" -x tolvani-ventana || true)
    [ -n "$editor" ] && break
    sleep 0.2
  done
  # Under heaptrack the editor starts slowly: up to a minute for its window.
  for _ in $(seq 6); do
    [ -n "$editor" ] && [ -n "$(ventana_de "$editor" Tolvani)" ] && break
  done
  # Then until its memory settles (the first frames free the font atlas's
  # build input): two readings 3 s apart within 1 MB, past the first
  # megabytes of a process still starting, at most 90 s.
  previo=-100
  for _ in $(seq 30); do
    sleep 3
    xdotool mousemove 700 450 mousemove 702 452 2>/dev/null || true
    ahora=$(monticulo "$editor" | cut -d' ' -f1)
    [ "$ahora" -gt 10 ] && [ $((ahora - previo)) -le 1 ] && [ $((previo - ahora)) -le 1 ] && break
    previo=$ahora
  done
  kill "$editor" 2>/dev/null || true
  wait "$HPID" 2>/dev/null || true
  heaptrack_print -f "$TMP"/reposo.*zst -l 1 -n 1000000 -s 0 -a 0 -t 0 -p 0 --merge-backtraces 0 2>/dev/null |
    awk 'function mb(s,  v, u) {  # heaptrack counts in powers of 1000
           v = s + 0; u = substr(s, length(s))
           return v * (u == "G" ? 1e9 : u == "M" ? 1e6 : u == "K" ? 1e3 : 1) / 1048576 }
         /^MEMORY LEAKS/ {dentro = 1; next} /^MOST TEMPORARY/ {dentro = 0}
         dentro && / leaked over / {if (n != "") cerrar(); n = mb($1); gl = 0; next}
         dentro && /swrast_dri|libGLX|libGLdispatch|libglapi|libLLVM|libX11|libxcb|libgallium/ {gl = 1}
         function cerrar() { if (gl) g += n; else p += n; n = "" }
         END {if (n != "") cerrar(); printf "  montículo en reposo (heaptrack): propio %.0f MB, del controlador GL y X %.0f MB\n", p, g}'
fi
