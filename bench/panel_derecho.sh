#!/usr/bin/env bash
# Right panel and window figures:
#  - time per frame of the right panel on a windowless ImGui: the Traza tab
#    with 5 000 entries, a console of 20 000 lines, the Variables tab with a
#    1 000 000-element array, the Código tab of a 2 000-block program;
#  - under a virtual X server of its own with Mesa's software renderer, at
#    1440 × 900: the real window with a program filling a 1 000 000-element
#    array ("Instantáneo" in the window against without, frames per second,
#    memory), then the editor at rest with the console expanded (CPU over
#    10 s, in front and not) and its heap.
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
