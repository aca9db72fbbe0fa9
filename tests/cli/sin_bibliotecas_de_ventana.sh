#!/usr/bin/env bash
# The windowless modes (--validar, --ejecutar, --pseudocodigo, --mcp) load no
# GUI, TLS, keyring or D-Bus library: neither the executable's dependencies
# nor the objects mapped by a running --mcp process name one.
set -euo pipefail
exe=$1
prohibidas='libGL|libEGL|libglfw|libX11|libwayland|libcurl|libssl|libgnutls|libsodium|libsecret|libgio|libglib|libdbus'

dependencias=$(ldd "$exe")
grep -q 'libstdc++' <<<"$dependencias" || { echo "ldd no listó las dependencias:"; echo "$dependencias"; exit 1; }
if grep -E "$prohibidas" <<<"$dependencias"; then
  echo "el ejecutable sin ventana depende de las bibliotecas de arriba"
  exit 1
fi

# A protocol server that waits on its input, looked at while it runs.
coproc SERVIDOR { exec "$exe" --mcp 2>/dev/null; }
pid=$SERVIDOR_PID
trap 'kill "$pid" 2>/dev/null || true' EXIT
mapas=""
for _ in $(seq 50); do
  mapas=$(cat "/proc/$pid/maps" 2>/dev/null || true)
  grep -q 'libstdc++' <<<"$mapas" && break
  sleep 0.05
done
grep -q 'libstdc++' <<<"$mapas" || { echo "no se pudo leer el mapa del proceso --mcp"; exit 1; }
if grep -E "$prohibidas" <<<"$mapas"; then
  echo "el proceso --mcp cargó las bibliotecas de arriba"
  exit 1
fi
echo "sin bibliotecas de ventana"
