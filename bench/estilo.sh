#!/usr/bin/env bash
# Text fields with characters above U+FFFF: milliseconds per frame of mapping
# a text of 1 000 to 6 000 different such characters to its stand-ins (a
# field at rest, mapped afresh) and back (the field being edited).
# Usage: bench/estilo.sh [carpeta de compilación]   (default: a Release build in build-bench-gui)
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=${1:-build-bench-gui}
if [ -z "${1:-}" ]; then
  cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_TESTS=OFF >/dev/null
  cmake --build "$construccion" --target bench_campo_unicode -- -j3 >/dev/null
fi
"$construccion"/bench/estilo/bench_campo_unicode
