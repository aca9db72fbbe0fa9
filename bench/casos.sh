#!/usr/bin/env bash
# Prints time, peak RSS and the reply of protocol requests that ask for more
# than one request may take (Release build, a fresh `tolvani --mcp` each):
# tolvani_probar_casos with 200 000 and 1 000 000 trivial cases, with 2 000
# cases of a program of 300 000 comments, and with a "contiene" of 2 Mi
# characters against an output of 4 Mi; tolvani_guardar of 700 000 comments
# under 55 nested ifs (an 840 MB document); tolvani_validar of 1 200 000
# output blocks without an expression. Target: each answered within 62 s, at
# most 1 GiB, nothing lost.
# TOLVANI_BENCH_DIR=<build dir> measures the binary of another build;
# LIMITE (seconds, 200 unless set) stops a request that takes longer;
# CASOS="1 3" runs only those cases (numbered as printed).
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=${TOLVANI_BENCH_DIR:-build-bench}
if [ -z "${TOLVANI_BENCH_DIR:-}" ]; then
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target tolvani -- -j3 >/dev/null
fi
tolvani="$PWD/$construccion/src/main/tolvani"
limite=${LIMITE:-200}
echo "CPUs disponibles: $(nproc); carga media: $(cut -d" " -f1-3 /proc/loadavg); límite $limite s"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/proyecto"

pedir() {
  local n=$1 nombre=$2 linea=$3 medida salida rc kib segundos
  medida="$tmp/medida" salida="$tmp/salida"
  set +e
  TOLVANI_RAIZ="$tmp/proyecto" /usr/bin/time -f "%M %e" -o "$medida" \
    timeout "$limite" "$tolvani" --mcp <"$linea" >"$salida" 2>/dev/null
  rc=$?
  set -e
  read -r kib segundos < <(tail -n 1 "$medida")
  if [ "$rc" = 124 ]; then
    printf '%d. %-34s sin respuesta en %s s (pico RSS %d MiB)\n' "$n" "$nombre" "$limite" $((kib / 1024))
    return
  fi
  printf '%d. %-34s %6.1f s  pico RSS %5d MiB  respuesta %9d bytes: %s\n' "$n" "$nombre" "$segundos" \
    $((kib / 1024)) "$(stat -c %s "$salida")" "$(python3 bench/casos/resumir.py "$salida")"
  rm -f "$tmp"/proyecto/*
}

caso() {
  local n=$1 nombre=$2
  shift 2
  if [ -n "${CASOS:-}" ] && [[ " $CASOS " != *" $n "* ]]; then return; fi
  python3 bench/casos/generar.py "$@" "$tmp/linea"
  pedir "$n" "$nombre ($(( $(stat -c %s "$tmp/linea") / 1000 )) kB)" "$tmp/linea"
}

caso 1 "200 000 casos triviales" triviales 200000
caso 2 "1 000 000 casos triviales" triviales 1000000
caso 3 "2 000 casos, 300 000 comentarios" comentarios 300000 2000
caso 4 "contiene 2 Mi en 4 Mi" contiene
caso 5 "guardar 700 000 bajo 55 si" guardar 700000 55
caso 6 "validar 1 200 000 salidas" validar 1200000
