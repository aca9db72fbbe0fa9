#!/usr/bin/env bash
# Installs (only) what this machine lacks to build, test and run Tolvani.
# Idempotent: when everything is present it changes nothing.
# --solo-ventana: only what building and running the window needs (the first
# command of the README); the tests' compilers, servers and tools come with
# the second.
set -euo pipefail
cd "$(dirname "$0")/.."

SOLO_VENTANA=0
[ "${1:-}" = "--solo-ventana" ] && SOLO_VENTANA=1

PAQUETES=(
  build-essential cmake ninja-build pkg-config git lld
  nlohmann-json3-dev libicu-dev libexpat1-dev
  libimgui-dev libglfw3-dev libx11-dev libstb-dev libgl-dev
  libcurl4-openssl-dev openssl
  libsodium-dev libsecret-1-dev
  fonts-liberation2 fonts-dejavu-core
  zenity
)
if [ "$SOLO_VENTANA" = 0 ]; then
  PAQUETES+=(
    clang libclang-rt-14-dev
    libgtest-dev googletest
    gnome-keyring dbus dbus-daemon libsecret-tools
    xvfb x11-utils xdotool imagemagick zlib1g-dev
    python3 python3-jsonschema
    locales
  )
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

faltan=()
# Node.js and npm may come from another packaging of Node; ask Debian only
# when the commands themselves are missing.
if ! command -v node >/dev/null 2>&1; then PAQUETES+=(nodejs); fi
if ! command -v npm >/dev/null 2>&1; then PAQUETES+=(npm); fi
for p in "${PAQUETES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltan+=("$p")
  fi
done
if [ "${#faltan[@]}" -gt 0 ]; then
  echo "Instalando: ${faltan[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${faltan[@]}"
fi

# npm assets (icon fonts; the protocol test client for the tests), pinned by
# the lock files.
DIRECTORIOS_NPM=(recursos/npm)
if [ "$SOLO_VENTANA" = 0 ]; then
  DIRECTORIOS_NPM+=(tests/e2e)
  # The tests check that numbers and letter case do not follow the process
  # locale; they need a comma-decimal locale and the Turkish one to prove it.
  presentes="$(locale -a 2>/dev/null || true)"
  for l in de_DE tr_TR; do
    if ! grep -qix "${l}\.utf-\?8" <<<"$presentes"; then
      echo "Generando el locale $l.UTF-8"
      $SUDO localedef -i "$l" -c -f UTF-8 "$l.UTF-8" || echo "Aviso: no se pudo generar $l.UTF-8"
    fi
  done
fi
for dir in "${DIRECTORIOS_NPM[@]}"; do
  if [ -f "$dir/package-lock.json" ] && [ ! -d "$dir/node_modules" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
