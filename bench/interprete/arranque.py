#!/usr/bin/env python3
"""Start of a one-block program run without a window: the median wall time of
`tolvani --ejecutar` over N runs, its peak memory (largest resident set) and
the shared libraries it maps.

    arranque.py <tolvani> <programa.tolvani> [N]
"""
import os
import statistics
import subprocess
import sys
import time

exe, programa = sys.argv[1], sys.argv[2]
veces = int(sys.argv[3]) if len(sys.argv) > 3 else 21

tiempos, picos = [], []
for _ in range(veces):
    t0 = time.perf_counter()
    p = subprocess.Popen([exe, "--ejecutar", programa], stdout=subprocess.DEVNULL)
    _, estado, uso = os.wait4(p.pid, 0)
    tiempos.append(time.perf_counter() - t0)
    picos.append(uso.ru_maxrss)  # KiB on Linux
    p.returncode = os.waitstatus_to_exitcode(estado)

# A child forked from this interpreter starts with its resident size counted,
# so the peak is taken through /usr/bin/time, whose own copy is small.
if os.path.exists("/usr/bin/time"):
    picos = []
    for _ in range(5):
        r = subprocess.run(["/usr/bin/time", "-f", "%M", exe, "--ejecutar", programa],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        picos.append(int(r.stderr.strip().splitlines()[-1]))

dependencias = subprocess.run(["ldd", exe], capture_output=True, text=True).stdout
bibliotecas = [l for l in dependencias.splitlines() if ".so" in l]
print(f"arranque sin ventana, un bloque: mediana {statistics.median(tiempos) * 1000:.1f} ms de {veces}, "
      f"memoria pico {max(picos) / 1024:.1f} MB, {len(bibliotecas)} bibliotecas compartidas")
