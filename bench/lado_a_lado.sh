#!/usr/bin/env bash
# The interpreter's speed of two builds side by side: `tolvani --ejecutar` on
# the primes program, on bubble sort of 300 and on 10 000 inputs read (each
# input ends a batch of steps), the two builds taking turns
# round by round, so that whatever else the machine does weighs on both
# alike. Prints each build's median and the ratio (second / first).
# Usage: bench/lado_a_lado.sh BUILD_A BUILD_B [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
a=$1/src/main/tolvani
b=$2/src/main/tolvani
rondas=${3:-11}
entradas=$(printf '%*s' 10000 '' | tr ' ' ',')
medir() {
  local t0 t1
  t0=$(date +%s%N)
  "$1" --ejecutar "$2" --max-pasos 1000000 --entradas "$entradas" >/dev/null
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
for programa in bench/interprete/programas/{primos,burbuja300,lecturas}.tolvani; do
  ta=() tb=()
  for _ in $(seq "$rondas"); do
    ta+=("$(medir "$a" "$programa")")
    tb+=("$(medir "$b" "$programa")")
  done
  ma=$(printf '%s\n' "${ta[@]}" | sort -n | sed -n "$(((rondas + 1) / 2))p")
  mb=$(printf '%s\n' "${tb[@]}" | sort -n | sed -n "$(((rondas + 1) / 2))p")
  printf '%s: %.1f ms → %.1f ms, razón %.3f (mediana de %d turnos)\n' "$(basename "$programa" .tolvani)" \
    "$(echo "$ma / 1000" | bc -l)" "$(echo "$mb / 1000" | bc -l)" "$(echo "$mb / $ma" | bc -l)" "$rondas"
done
# Instructions, which no load on the machine changes (valgrind's count).
if command -v valgrind >/dev/null; then
  for programa in bench/interprete/programas/primos.tolvani bench/interprete/programas/burbuja300.tolvani; do
    cuenta() {
      valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" --ejecutar "$programa" --max-pasos 1000000 2>&1 \
        >/dev/null | sed -n 's/.*Collected : //p'
    }
    ia=$(cuenta "$a")
    ib=$(cuenta "$b")
    printf '%s: %s → %s instrucciones, razón %.3f\n' "$(basename "$programa" .tolvani)" "$ia" "$ib" \
      "$(echo "$ib / $ia" | bc -l)"
  done
fi
