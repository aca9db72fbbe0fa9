#!/usr/bin/env python3
"""A display that takes X clients and never answers them: an editor started
against it waits in its first call, alive but without a window, so the
editors a server starts can be counted without opening any.

Usage: pantalla_muda.py ARCHIVO
Writes the display name (":N") to ARCHIVO once it listens. On SIGTERM it
prints how many clients it holds and their memory (PSS, shared pages split), ends those
clients (by the process id each connection reports) and exits."""
import os, signal, socket, struct, sys, threading

archivo = sys.argv[1]
servidor = None
for n in range(7300, 7400):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        # The abstract name that X clients try first on Linux: no file is made.
        s.bind(f"\0/tmp/.X11-unix/X{n}")
    except OSError:
        s.close()
        continue
    servidor = s
    break
if servidor is None:
    sys.exit("no hay número de pantalla libre")
servidor.listen(1024)
clientes = []  # (connection, pid)
cerrojo = threading.Lock()


def aceptar():
    while True:
        try:
            c, _ = servidor.accept()
        except OSError:
            return
        pid, _, _ = struct.unpack("3i", c.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED, 12))
        with cerrojo:
            clientes.append((c, pid))


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for l in f:
                if l.startswith("Pss:"):
                    return int(l.split()[1])
    except OSError:
        pass
    return 0


def terminar(*_):
    with cerrojo:
        pids = [p for _, p in clientes]
    total = sum(pss_kib(p) for p in pids)
    print(f"editores vivos: {len(pids)}, su memoria (PSS) en total: {total // 1024} MiB", flush=True)
    for p in pids:
        try:
            os.kill(p, signal.SIGKILL)
        except ProcessLookupError:
            pass
    os._exit(0)


signal.signal(signal.SIGTERM, terminar)
threading.Thread(target=aceptar, daemon=True).start()
with open(archivo + ".tmp", "w") as f:
    f.write(f":{n}\n")
os.rename(archivo + ".tmp", archivo)
while True:
    signal.pause()
