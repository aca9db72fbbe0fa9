#!/usr/bin/env bash
# Second command of the README: builds and runs every test, in a normal
# build and again under AddressSanitizer + UndefinedBehaviorSanitizer,
# then runs the fuzzers briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instalar_dependencias.sh

JOBS=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== build (RelWithDebInfo) (${SECONDS}s)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
echo "== tests (${SECONDS}s)"
ctest --test-dir build -j "$JOBS" --timeout 300

echo "== build (ASan + UBSan) (${SECONDS}s)"
# The windowless core only: that is where outside input is parsed and run.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANI_SANITIZE=ON -DTOLVANI_GUI=OFF >/dev/null
cmake --build build-asan -j "$JOBS"
echo "== tests under ASan + UBSan (${SECONDS}s)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 600 -LE lento

if [ -d tests/fuzz ]; then
  echo "== fuzzers"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j "$JOBS" --target fuzz_documento fuzz_json
  bash scripts/fuzz.sh "${TOLVANI_FUZZ_SEGUNDOS:-30}"
fi
echo "== all tests passed (${SECONDS}s)"
