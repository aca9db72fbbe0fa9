#!/usr/bin/env bash
# The "Llavero" tests of prueba_llave against a real gnome-keyring. Every
# step is its own private D-Bus session (dbus-run-session) whose keyring
# daemon lives in a temporary HOME, so the user's own keyring is never
# touched; the configuration folder (and its ia.key) is shared by the steps.
#   llavero.sh PATH/TO/prueba_llave
set -euo pipefail
prueba=${1:?usage: llavero.sh prueba_llave}
for programa in dbus-run-session gnome-keyring-daemon dbus-monitor; do
  command -v "$programa" >/dev/null || { echo "SKIP: falta $programa"; exit 77; }
done

raiz=$(mktemp -d "${TMPDIR:-/tmp}/tolvani-llavero-XXXXXX")
trap 'rm -rf "$raiz"' EXIT

# env -i arguments for a user of our own: HOME, runtime and data folders.
usuario() {
  local casa=$raiz/$1
  mkdir -p "$casa/run" "$casa/datos"
  chmod 700 "$casa/run"
  entorno=(env -i PATH="$PATH" LC_ALL=C.UTF-8 HOME="$casa" XDG_RUNTIME_DIR="$casa/run"
           XDG_DATA_HOME="$casa/datos" TOLVANI_LLAVERO_CONFIG="$raiz/config")
}

# One test, which must run and pass (a skipped or missing test fails too).
comprobar() {
  local nombre=$1 salida=$2
  if grep -q '\[  FAILED  \]\|\[  SKIPPED \]' "$salida" || ! grep -q '\[  PASSED  \] 1 test' "$salida"; then
    cat "$salida"
    echo "FALLA: $nombre"
    exit 1
  fi
  echo "ok: $nombre"
}

# paso USER MODE TEST: MODE is "abierto" (keyring unlocked with its password),
# "cerrado" (the existing keyring, left locked) or "sinbus" (no session bus).
paso() {
  local u=$1 modo=$2 prueba_gtest=$3 salida=$raiz/salida.txt
  usuario "$u"
  case $modo in
    abierto)
      "${entorno[@]}" dbus-run-session -- sh -c '
        printf pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
        exec "$0" --gtest_filter="$1"' "$prueba" "Llavero.$prueba_gtest" >"$salida" 2>&1 || true
      ;;
    cerrado)
      # Every message on the bus is recorded: no unlock, no prompt, no new
      # collection may appear, and the lookup itself must be seen.
      "${entorno[@]}" MONITOR="$raiz/monitor.txt" dbus-run-session -- sh -c '
        gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || exit 1
        dbus-monitor --session >"$MONITOR" 2>&1 &
        monitor=$!
        i=0; while [ ! -s "$MONITOR" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done
        "$0" --gtest_filter="$1"; rc=$?
        sleep 0.3; kill $monitor; exit $rc' "$prueba" "Llavero.$prueba_gtest" >"$salida" 2>&1 || true
      ;;
    sinbus)
      "${entorno[@]}" "$prueba" --gtest_filter="Llavero.$prueba_gtest" >"$salida" 2>&1 || true
      ;;
  esac
  comprobar "$u $modo $prueba_gtest" "$salida"
}

paso uno abierto Guardar      # kept in the first user's keyring, ia.key written
paso uno abierto Leer         # next start, a new session: the key reads back
paso dos abierto UsaElEntorno # another user's keyring cannot open the file
paso uno cerrado Bloqueado    # locked: absent, nothing prompts, nothing written
if grep -Eq 'member=(Unlock|CreateCollection|Prompt|PerformPrompt|BeginPrompting)' "$raiz/monitor.txt"; then
  grep -E 'member=(Unlock|CreateCollection|Prompt|PerformPrompt|BeginPrompting)' "$raiz/monitor.txt"
  echo "FALLA: the locked keyring was asked to unlock or prompt"
  exit 1
fi
grep -q 'member=SearchItems' "$raiz/monitor.txt" || { echo "FALLA: the monitor saw no lookup"; exit 1; }
echo "ok: no prompt"
paso uno sinbus UsaElEntorno  # no session bus: the environment key
echo "llavero: all passed"
