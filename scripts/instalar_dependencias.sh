#!/usr/bin/env bash
# Installs (only) what this machine lacks to build, test and run Tolvani.
# Idempotent: when everything is present it changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

PAQUETES=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev lld
  libgtest-dev googletest
  nlohmann-json3-dev libicu-dev libexpat1-dev
  libimgui-dev libglfw3-dev libstb-dev libgl-dev
  libcurl4-openssl-dev openssl
  libsodium-dev libsecret-1-dev gnome-keyring dbus dbus-daemon libsecret-tools
  fonts-liberation2 fonts-dejavu-core
  xvfb x11-utils xdotool imagemagick
  zenity
  python3 python3-jsonschema
  locales
)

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

# The tests check that numbers and letter case do not follow the process
# locale; they need a comma-decimal locale and the Turkish one to prove it.
presentes="$(locale -a 2>/dev/null || true)"
for l in de_DE tr_TR; do
  if ! grep -qix "${l}\.utf-\?8" <<<"$presentes"; then
    echo "Generando el locale $l.UTF-8"
    $SUDO localedef -i "$l" -c -f UTF-8 "$l.UTF-8" || echo "Aviso: no se pudo generar $l.UTF-8"
  fi
done

# npm assets (icon fonts, protocol test client), pinned by the lock files.
for dir in recursos/npm tests/e2e; do
  if [ -f "$dir/package-lock.json" ] && [ ! -d "$dir/node_modules" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
done
