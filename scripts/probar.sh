#!/usr/bin/env bash
# Second command of the README: builds and runs every test, in a normal
# build and again under AddressSanitizer + UndefinedBehaviorSanitizer,
# then the threaded tests under ThreadSanitizer, the memory bound's tests
# under UndefinedBehaviorSanitizer alone (with the process's own operator
# new, which the other sanitizers replace) and the fuzzers briefly, while
# each source file is checked once more on its own. Warnings are errors in
# these builds; each test stage ends with the list of what it skipped.
#
# The builds run one after the other: a build beside the window tests, even
# at the lowest priority, slows them more than it gains (the cores' sibling
# threads are shared). The two clang trees build together, and the last
# checks run side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instalar_dependencias.sh

JOBS=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
etapa() { echo "== $1 (${SECONDS}s)"; }
REGISTROS=$(mktemp -d)
trap 'rm -rf "$REGISTROS"' EXIT
# Usage: esperar PID NAME; on failure shows the job's log and stops.
esperar() {
  if ! wait "$1"; then
    echo "FALLÓ: $2" >&2
    tail -n 200 "$REGISTROS/$2.txt" >&2
    exit 1
  fi
}

etapa "configure: GCC (RelWithDebInfo); clang with ASan + UBSan and the fuzzers; clang with ThreadSanitizer; GCC with UBSan; GCC file by file"
# The four trees configure at once: each mostly waits on its compiler checks.
# GCC: line tables are enough for a failing test's backtrace here, and the
# benchmarks are only checked to build (unoptimised, no debug information).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_WERROR=ON -DTOLVANI_TESTS=ON -DTOLVANI_BENCH=ON \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
      "-DTOLVANI_OPT_BENCH=-O0;-g0" >"$REGISTROS/conf_gcc.txt" 2>&1 &
PID_GCC=$!
# The windowless core, where outside input is parsed and run, and the
# panels' tests on ImGui without a window; the tests that open a real
# window stay out. One clang tree serves the sanitizer tests and the
# libFuzzer targets.
# -O1 and line tables: the sanitizers' usual build, twice as fast to run as
# -O0 and still with whole backtraces.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANI_SANITIZE=ON -DTOLVANI_FUZZ=ON \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
      -DTOLVANI_GUI=ON -DTOLVANI_PRUEBAS_VENTANA=OFF -DTOLVANI_BENCH=OFF -DTOLVANI_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$REGISTROS/conf_asan.txt" 2>&1 &
PID_ASAN=$!
# The interpreter, the session, the channel, the differential test and the
# assistant's threads.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_TSAN=ON -DTOLVANI_GUI=OFF \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
      -DTOLVANI_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$REGISTROS/conf_tsan.txt" 2>&1 &
PID_TSAN_CONF=$!
# The memory bound as the release build has it: GCC, our operator new and
# the ceiling's note, under UndefinedBehaviorSanitizer alone (a refusal
# thrown through a std::variant half copied is undefined behaviour).
cmake -S . -B build-ubsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANI_GUI=OFF -DTOLVANI_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG -fsanitize=undefined -fsanitize=float-cast-overflow -fno-sanitize-recover=all" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=undefined" \
      -DTOLVANI_WERROR=ON >"$REGISTROS/conf_ubsan.txt" 2>&1 &
PID_UBSAN_CONF=$!
# Each source file of src/ and tests/ on its own: a unit of many files hides
# a file that uses what only another file of its unit includes. Configured
# only, for its compile commands; the files are then checked (parsed, not
# compiled).
cmake -S . -B build-archivos -G Ninja -DTOLVANI_UNIDAD=OFF -DTOLVANI_TESTS=ON -DTOLVANI_BENCH=OFF \
      -DTOLVANI_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$REGISTROS/conf_archivos.txt" 2>&1 &
PID_ARCHIVOS_CONF=$!
esperar "$PID_GCC" conf_gcc
esperar "$PID_ASAN" conf_asan
esperar "$PID_TSAN_CONF" conf_tsan
esperar "$PID_UBSAN_CONF" conf_ubsan
esperar "$PID_ARCHIVOS_CONF" conf_archivos
PRUEBAS_TSAN=(tests/interprete/prueba_interprete tests/ejecucion/prueba_sesion tests/ejecucion/prueba_diferencial
              tests/agente/prueba_agente tests/memoria/prueba_memoria)
PRUEBAS_UBSAN=(tests/memoria/prueba_memoria tests/ejecucion/prueba_sesion)

# Usage: omitidas JUNIT: lists what a ctest run skipped (ctest's own skips,
# and GoogleTest cases skipped inside a test that runs many), with the
# reason each printed, so a skip shows at the end of its stage instead of
# passing as success.
omitidas() {
  python3 - "$1" <<'FIN'
import re, sys, xml.etree.ElementTree as ET
lineas = []
for caso in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    salida = [l.strip() for l in (caso.findtext("system-out") or "").splitlines()]
    nombre = caso.get("name")
    if caso.get("status") not in ("skipped", "disabled", "notrun"):
        dentro = [m.group(1) for m in map(re.compile(r"\[  SKIPPED \] (\d+) tests?[.,]").match, salida) if m]
        if not dentro:
            continue
        nombre += f" ({dentro[0]} of its cases)"
    # GoogleTest prints "file:line: Skipped" and then the reason; a script
    # that exits 77 says why on its last line.
    motivos = [salida[i + 1] for i, l in enumerate(salida[:-1]) if l.endswith(": Skipped")]
    if not motivos:
        motivos = [l for l in salida if l][-1:] or [caso.get("status")]
    lineas.append(f"   skipped: {nombre}: {'; '.join(motivos)}")
print("\n".join(lineas) if lineas else "   skipped: none")
FIN
}

# Usage: por_archivo JOBS: every source file of src/ and tests/ alone, with
# its own compile command and -fsyntax-only; fails showing the compiler's words.
por_archivo() {
  python3 - build-archivos/compile_commands.json "$1" "$PWD/src" "$PWD/tests" <<'FIN'
import json, os, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
# Off the core of the one-CPU differential that runs beside it.
if len(os.sched_getaffinity(0)) > 1:
    os.sched_setaffinity(0, os.sched_getaffinity(0) - {0})
carpetas = tuple(os.path.realpath(c) + os.sep for c in sys.argv[3:])
entradas = [e for e in json.load(open(sys.argv[1])) if os.path.realpath(e["file"]).startswith(carpetas)]
def revisar(e):
    a, orden, i = shlex.split(e["command"]), [], 0
    while i < len(a):
        if a[i] in ("-o", "-MT", "-MF"):
            i += 2
            continue
        if a[i] not in ("-c", "-MD"):
            orden.append(a[i])
        i += 1
    p = subprocess.run(orden + ["-fsyntax-only"], cwd=e["directory"], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr
fallos = [s for rc, s in ThreadPoolExecutor(int(sys.argv[2])).map(revisar, entradas) if rc != 0]
print("".join(fallos), file=sys.stderr)
print(f"{len(entradas)} files, each on its own: {len(fallos)} failed")
sys.exit(1 if fallos or not entradas else 0)
FIN
}

etapa "build (GCC)"
cmake --build build -j "$JOBS"
etapa "tests"
ctest --test-dir build -j "$JOBS" --timeout 300 --output-junit "$REGISTROS/gcc.xml"
omitidas "$REGISTROS/gcc.xml"

etapa "build (clang: ASan + UBSan with the fuzzers, and ThreadSanitizer beside it)"
# The small tree's jobs fill the cores the large one's last units leave idle.
objetivos_tsan=()
for p in "${PRUEBAS_TSAN[@]}"; do objetivos_tsan+=("${p##*/}"); done
cmake --build build-tsan -j "$((JOBS > 1 ? JOBS / 2 : 1))" --target "${objetivos_tsan[@]}" >"$REGISTROS/tsan.txt" 2>&1 &
PID_TSAN=$!
cmake --build build-asan -j "$JOBS"
esperar "$PID_TSAN" tsan
etapa "tests under ASan + UBSan"
# Fewer generated programs in the differential test: the plain build runs
# them all, here they look for memory faults.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 TOLVANI_PROGRAMAS=6 \
  ctest --test-dir build-asan -j "$JOBS" --timeout 600 -LE lento --output-junit "$REGISTROS/asan.xml"
omitidas "$REGISTROS/asan.xml"

etapa "side by side: the one-CPU differential, the tests under ThreadSanitizer, the memory bound under UBSan, the fuzzers, the sources file by file"
pids=()
nombres=()
lanzar() {
  local nombre=$1
  shift
  "$@" >"$REGISTROS/$nombre.txt" 2>&1 &
  pids+=($!)
  nombres+=("$nombre")
}
# Nothing may spin when the two threads of a run share one CPU.
lanzar una_cpu env TOLVANI_PROGRAMAS=6 taskset -c 0 build/tests/ejecucion/prueba_diferencial --gtest_brief=1
# No suppressions. The child-process test is left out: it caps the address
# space, which the sanitizer's own shadow memory does not survive.
for p in "${PRUEBAS_TSAN[@]}"; do
  filtro="*"
  [ "${p##*/}" = prueba_diferencial ] && filtro="-*SinHilo*"
  lanzar "tsan_${p##*/}" env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 TOLVANI_PROGRAMAS=4 \
    "build-tsan/$p" --gtest_brief=1 "--gtest_filter=$filtro"
done
objetivos_ubsan=()
for p in "${PRUEBAS_UBSAN[@]}"; do objetivos_ubsan+=("${p##*/}"); done
ubsan() {
  cmake --build build-ubsan -j 2 --target "${objetivos_ubsan[@]}" || return 1
  for p in "${PRUEBAS_UBSAN[@]}"; do
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "build-ubsan/$p" --gtest_brief=1 || return 1
  done
}
lanzar ubsan ubsan
lanzar fuzzers env TOLVANI_DIR_FUZZ=build-asan bash scripts/fuzz.sh "${TOLVANI_FUZZ_SEGUNDOS:-10}"
lanzar archivo_por_archivo por_archivo "$JOBS"
for i in "${!pids[@]}"; do
  esperar "${pids[$i]}" "${nombres[$i]}"
  echo "   ${nombres[$i]}: $(tail -n 1 "$REGISTROS/${nombres[$i]}.txt")"
done
etapa "all tests passed"
