#!/usr/bin/env bash
# Prints what a large program costs the protocol server and the command line
# (Release build): loading a 64 MiB program of empty comment blocks
# (--validar and tolvani_leer), its tolvani_svg request, and tolvani_listar
# over ten folders that each hold one such program and links to the other
# nine. Inputs are made in a temporary folder and removed at the end.
# LIMITE (seconds, 150 unless set) stops a request that takes longer.
set -euo pipefail
cd "$(dirname "$0")/.."
construccion=build-bench
cmake -S . -B "$construccion" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANI_GUI=OFF -DTOLVANI_TESTS=OFF >/dev/null
cmake --build "$construccion" --target tolvani -- -j3 >/dev/null
tolvani="$PWD/$construccion/src/main/tolvani"
limite=${LIMITE:-150}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The largest number of 19-byte blocks that keeps the file within 64 MiB,
# and a line asking tolvani_validar for the same program inline (a little
# smaller, so that the line stays within its own 64 MiB).
python3 - "$tmp/comentarios.tolvani" "$tmp/en_linea.txt" <<'FIN'
import sys
cabeza = b'{"format":"tolvani","functions":[{"name":"Main","body":['
cola = b']}]}'
bloque = b'{"type":"comment"}'
def programa(bytes_):
    n = (bytes_ - len(cabeza) - len(cola) + 1) // (len(bloque) + 1)
    return n, cabeza + b",".join([bloque] * n) + cola
n, texto = programa(64 * 1024 * 1024)
with open(sys.argv[1], "wb") as f:
    f.write(texto)
print(f"programa: {n} bloques de comentario vacíos")
pre = b'{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tolvani_validar","arguments":{"programa":'
post = b'}}}'
n, texto = programa(64 * 1024 * 1024 - len(pre) - len(post))
with open(sys.argv[2], "wb") as f:
    f.write(pre + texto + post)
print(f"en línea: {n} bloques")
FIN
printf 'archivo: %d bytes\n' "$(stat -c %s "$tmp/comentarios.tolvani")"

# One protocol line (the text, or a file holding it); prints peak RSS, time,
# reply size and its head.
pedir() {
  local nombre=$1 raiz=$2 linea=$3 medida salida entrada
  medida=$(mktemp -p "$tmp")
  salida=$(mktemp -p "$tmp")
  if [ -f "$linea" ]; then entrada=$linea; else entrada=$(mktemp -p "$tmp"); printf '%s\n' "$linea" >"$entrada"; fi
  set +e
  TOLVANI_RAIZ="$raiz" timeout "$limite" /usr/bin/time -f "%M %e" -o "$medida" \
    "$tolvani" --mcp <"$entrada" >"$salida" 2>/dev/null
  local rc=$?
  set -e
  if [ "$rc" = 124 ]; then
    printf '%-24s sin respuesta en %s s\n' "$nombre" "$limite"
    return
  fi
  read -r kib segundos < <(tail -n 1 "$medida")
  printf '%-24s pico RSS %6d MiB  %6.1f s  respuesta %9d bytes: %s\n' "$nombre" $((kib / 1024)) "$segundos" \
    "$(stat -c %s "$salida")" "$(head -c 220 "$salida" | tr -d '\n')"
}

medida=$(mktemp -p "$tmp")
set +e
"$tolvani" --validar "$tmp/comentarios.tolvani" >/dev/null 2>&1
/usr/bin/time -f "%M %e" -o "$medida" timeout "$limite" "$tolvani" --validar "$tmp/comentarios.tolvani" \
  >"$tmp/validar.txt" 2>&1
set -e
read -r kib segundos < <(tail -n 1 "$medida")
printf '%-24s pico RSS %6d MiB  %6.1f s  %s\n' "--validar" $((kib / 1024)) "$segundos" \
  "$(head -c 160 "$tmp/validar.txt" | tr -d '\n')"

mkdir -p "$tmp/p"
mv "$tmp/comentarios.tolvani" "$tmp/p/"
pedir tolvani_leer "$tmp/p" \
  '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tolvani_leer","arguments":{"ruta":"comentarios.tolvani"}}}'
pedir "tolvani_validar en línea" "$tmp/p" "$tmp/en_linea.txt"
rm -f "$tmp/en_linea.txt"
pedir tolvani_svg "$tmp/p" \
  '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tolvani_svg","arguments":{"ruta":"comentarios.tolvani","salida":"img"}}}'
if [ -e "$tmp/p/img.svg" ]; then
  printf '%-24s %d bytes\n' "img.svg escrito" "$(stat -c %s "$tmp/p/img.svg")"
  rm -f "$tmp/p/img.svg"
fi

# Ten folders d0..d9, each with its own copy of the program
# and links to the other nine.
mkdir -p "$tmp/l"
for i in 0 1 2 3 4 5 6 7 8 9; do
  mkdir "$tmp/l/d$i"
  cp "$tmp/p/comentarios.tolvani" "$tmp/l/d$i/programa.tolvani"
done
for i in 0 1 2 3 4 5 6 7 8 9; do
  for j in 0 1 2 3 4 5 6 7 8 9; do
    [ "$i" = "$j" ] || ln -s "../d$j" "$tmp/l/d$i/enlace$j"
  done
done
pedir tolvani_listar "$tmp/l" \
  '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"tolvani_listar","arguments":{}}}'
