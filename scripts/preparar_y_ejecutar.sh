#!/usr/bin/env bash
# First command of the README: install what is missing, build, run Tolvani.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instalar_dependencias.sh --solo-ventana
bash scripts/compilar.sh
exec ./build/src/main/tolvani "$@"
