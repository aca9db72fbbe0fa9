#!/usr/bin/env bash
# Runs one window test's variants side by side, each with a virtual X server
# of its own. The window tests spend most of their time waiting for frames,
# so one test slot of the suite carries several of them.
#
# Usage: a_la_par.sh VARIANT... -- COMMAND [ARGS...]
# A variant is a list of words: NAME=value words first set the environment,
# the rest are appended to the command. Each variant's output is printed
# whole once it ends. Exit: 0 when every variant passed, 77 when every one
# was skipped, 1 otherwise.
set -uo pipefail

variantes=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  variantes+=("$1")
  shift
done
[ $# -gt 1 ] || { echo "uso: a_la_par.sh VARIANTE... -- ORDEN [ARGUMENTOS...]" >&2; exit 2; }
shift
SALIDAS=$(mktemp -d)
pids=()
# Stopped from outside (the suite's time limit): the variants close their own
# servers on the way out, and what each one printed so far is shown.
parar() {
  [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null
  wait
  for i in "${!variantes[@]}"; do
    echo "== ${variantes[$i]}: detenida"
    cat "$SALIDAS/$i" 2>/dev/null
  done
  exit 1
}
trap parar TERM INT
trap 'rm -rf "$SALIDAS"' EXIT

for i in "${!variantes[@]}"; do
  entorno=()
  extra=()
  for palabra in ${variantes[$i]}; do
    if [ ${#extra[@]} -eq 0 ] && [[ "$palabra" == [A-Za-z_]*=* ]]; then
      entorno+=("$palabra")
    else
      extra+=("$palabra")
    fi
  done
  env "${entorno[@]}" "$@" "${extra[@]}" >"$SALIDAS/$i" 2>&1 &
  pids+=($!)
done

pasaron=0
omitidas=0
fallaron=0
for i in "${!variantes[@]}"; do
  wait "${pids[$i]}"
  codigo=$?
  echo "== ${variantes[$i]}: código $codigo"
  cat "$SALIDAS/$i"
  case $codigo in
    0) pasaron=$((pasaron + 1)) ;;
    77) omitidas=$((omitidas + 1)) ;;
    *) fallaron=$((fallaron + 1)) ;;
  esac
done
echo "== $pasaron pasaron, $omitidas omitidas, $fallaron fallaron"
[ "$fallaron" -eq 0 ] || exit 1
[ "$pasaron" -gt 0 ] || exit 77
exit 0
