#!/usr/bin/env bash
# Prints what preparing a run's expressions costs at their deepest and
# widest (bench/nodos/generar.py: each shape filling a line of about 60 MiB,
# nesting at the parser's 256 levels): peak RSS, seconds and the reply's
# state and error for tolvani_ejecutar with the program inline (max_pasos
# 10) on a fresh `tolvani --mcp` each, and for `tolvani --ejecutar` on the
# program in a file; for the unary minus shape also tolvani_probar_casos
# with three cases.
# Target: each within 1 GiB and answered within 62 s, ending with a memory
# error rather than with the process: the run's "Memoria insuficiente…", or
# the request's own when validating alone would pass its memory.
# TOLVANI_BENCH_DIR=<build dir> measures the binary of another build;
# LIMITE (seconds, 200 unless set) stops a request that takes longer;
# TOPE_MIB caps the server's address space (ulimit -v), so that measuring
# an old build cannot take the machine's memory; FORMAS="menos si" runs
# only those shapes.
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=${TOLVANI_BENCH_DIR:-build-bench}
if [ -z "${TOLVANI_BENCH_DIR:-}" ]; then
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target tolvani -- -j3 >/dev/null
fi
tolvani="$(cd "$construccion" && pwd)/src/main/tolvani"
limite=${LIMITE:-200}
echo "CPUs disponibles: $(nproc); carga media: $(cut -d" " -f1-3 /proc/loadavg); límite $limite s"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/proyecto"

# Runs `tolvani ARGS…` with stdin from $1; prints time, peak RSS and the reply.
medir() {
  local nombre=$1 entrada=$2 resumen=$3 rc kib segundos
  shift 3
  set +e
  (
    if [ -n "${TOPE_MIB:-}" ]; then ulimit -v $((TOPE_MIB * 1024)); fi
    TOLVANI_RAIZ="$tmp/proyecto" exec /usr/bin/time -f "%M %e" -o "$tmp/medida" \
      timeout "$limite" "$tolvani" "$@" <"$entrada" >"$tmp/salida" 2>/dev/null
  )
  rc=$?
  set -e
  read -r kib segundos < <(tail -n 1 "$tmp/medida")
  if [ "$rc" = 124 ]; then
    printf '%-34s sin respuesta en %s s (pico RSS %d MiB)\n' "$nombre" "$limite" $((kib / 1024))
    return
  fi
  printf '%-34s %6.1f s  pico RSS %5d MiB  %s\n' "$nombre" "$segundos" $((kib / 1024)) \
    "$(python3 bench/nodos/resumir.py "$resumen" "$tmp/salida" "$rc")"
}

formas=${FORMAS:-"menos parentesis sumas binaria indices argumentos llamar si mientras para"}
for forma in $formas; do
  python3 bench/nodos/generar.py "$forma" ejecutar "$tmp/linea"
  medir "$forma ($(($(stat -c %s "$tmp/linea") >> 20)) MiB)" "$tmp/linea" mcp --mcp
  rm -f "$tmp/linea"
  if [ "$forma" = menos ]; then
    python3 bench/nodos/generar.py menos casos "$tmp/linea"
    medir "menos, probar_casos con 3 casos" "$tmp/linea" mcp --mcp
    rm -f "$tmp/linea"
  fi
  python3 bench/nodos/generar.py "$forma" archivo "$tmp/programa.tolvani"
  medir "$forma, --ejecutar" /dev/null cli --ejecutar "$tmp/programa.tolvani" --max-pasos 10
  rm -f "$tmp/programa.tolvani"
done
