#!/usr/bin/env bash
# Second command of the README: builds and runs every test, in a normal
# build and again under AddressSanitizer + UndefinedBehaviorSanitizer,
# then runs the fuzzers briefly. Warnings are errors in these builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instalar_dependencias.sh

JOBS=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
etapa() { echo "== $1 (${SECONDS}s)"; }

etapa "build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_WERROR=ON >/dev/null
cmake --build build -j "$JOBS"
etapa "tests"
ctest --test-dir build -j "$JOBS" --timeout 300

etapa "build (ASan + UBSan, clang, with the fuzzers)"
# The windowless core, where outside input is parsed and run, and the
# panels' tests on ImGui without a window; the tests that open a real
# window stay out. One clang tree serves the sanitizer tests and the
# libFuzzer targets.
# -O1 and line tables: the sanitizers' usual build, twice as fast to run as
# -O0 and still with whole backtraces.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANI_SANITIZE=ON -DTOLVANI_FUZZ=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
      -DTOLVANI_GUI=ON -DTOLVANI_PRUEBAS_VENTANA=OFF -DTOLVANI_BENCH=OFF -DTOLVANI_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-asan -j "$JOBS"
etapa "tests under ASan + UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 600 -LE lento

etapa "one CPU: the differential test under taskset -c 0"
# Nothing may spin when the two threads of a run share one CPU.
TOLVANI_PROGRAMAS=6 taskset -c 0 build/tests/ejecucion/prueba_diferencial --gtest_brief=1

etapa "build (ThreadSanitizer: interpreter, session, channel, differential, assistant)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_TSAN=ON -DTOLVANI_GUI=OFF \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DTOLVANI_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-tsan -j "$JOBS" --target prueba_interprete prueba_sesion prueba_diferencial prueba_agente
etapa "tests under ThreadSanitizer"
# No suppressions. The child-process test is left out: it caps the address
# space, which the sanitizer's own shadow memory does not survive.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
build-tsan/tests/interprete/prueba_interprete --gtest_brief=1
build-tsan/tests/ejecucion/prueba_sesion --gtest_brief=1
TOLVANI_PROGRAMAS=4 build-tsan/tests/ejecucion/prueba_diferencial --gtest_brief=1 --gtest_filter=-*SinHilo*
build-tsan/tests/agente/prueba_agente --gtest_brief=1
unset TSAN_OPTIONS

etapa "fuzzers"
TOLVANI_DIR_FUZZ=build-asan bash scripts/fuzz.sh "${TOLVANI_FUZZ_SEGUNDOS:-10}"
etapa "all tests passed"
