#!/usr/bin/env bash
# Runs every libFuzzer target of build-asan (or $TOLVANI_DIR_FUZZ) for SECONDS seconds each, starting
# from the seed corpus in tests/fuzz/corpus/<name>/ (copied, never changed).
# Fails when a fuzzer finds a crash, a hang or a leak.
set -euo pipefail
cd "$(dirname "$0")/.."
SEGUNDOS="${1:-30}"
RAIZ="$PWD"
DIR="${TOLVANI_DIR_FUZZ:-build-asan}/tests/fuzz"
shopt -s nullglob
binarios=("$DIR"/fuzz_*)
if [ ${#binarios[@]} -eq 0 ]; then
  echo "no fuzzers in $DIR (build with -DTOLVANI_FUZZ=ON first)" >&2
  exit 1
fi
# All fuzzers at once: each is single-threaded, and there are fewer of them
# than cores.
correr() {
  local bin=$1 nombre semillas trabajo
  nombre="$(basename "$bin")"
  semillas="$RAIZ/tests/fuzz/corpus/${nombre#fuzz_}"
  trabajo="$(mktemp -d)"
  mkdir -p "$trabajo/corpus"
  [ -d "$semillas" ] && cp "$semillas"/* "$trabajo/corpus/" 2>/dev/null || true
  if ! (cd "$trabajo" && "$RAIZ/$bin" -max_total_time="$SEGUNDOS" -timeout=10 -rss_limit_mb=2048 \
          -max_len=65536 -print_final_stats=1 corpus >"$trabajo/registro.txt" 2>&1); then
    tail -n 60 "$trabajo/registro.txt" >&2
    echo "$nombre found a fault; artefacts in $trabajo" >&2
    return 1
  fi
  echo "== $nombre ($SEGUNDOS s): $(grep -E "stat::number_of_executed_units" "$trabajo/registro.txt" | tr -s ' ')"
  rm -rf "$trabajo"
}
pids=()
for bin in "${binarios[@]}"; do
  [ -x "$bin" ] || continue
  correr "$bin" &
  pids+=($!)
done
fallo=0
for p in "${pids[@]}"; do wait "$p" || fallo=1; done
exit "$fallo"
