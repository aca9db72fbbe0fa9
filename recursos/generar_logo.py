#!/usr/bin/env python3
"""Draws Tolvani's logo (window icon and logo texture): a green rounded
square holding a small white flowchart (start, decision, step). Writes a
256 x 256 RGBA PNG with only the standard library, anti-aliased through
signed distances. Usage: generar_logo.py [salida.png]"""
import math
import struct
import sys
import zlib

N = 256


def caja(px, py, cx, cy, hx, hy, r):
    """Signed distance to a rounded box centred at (cx, cy)."""
    qx = abs(px - cx) - hx + r
    qy = abs(py - cy) - hy + r
    afuera = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return afuera + min(max(qx, qy), 0.0) - r


def rombo(px, py, cx, cy, h):
    """Signed distance to a square turned 45 degrees, half-diagonal h."""
    return (abs(px - cx) + abs(py - cy) - h) / math.sqrt(2.0)


def segmento(px, py, ax, ay, bx, by, grosor):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - grosor / 2.0


def cobertura(d):
    return max(0.0, min(1.0, 0.5 - d))


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    fondo = cobertura(caja(px, py, 128, 128, 120, 120, 52))
    if fondo <= 0.0:
        return (0, 0, 0, 0)
    # Accent green, a little darker towards the bottom.
    t = py / N
    r = 0x22 * (1 - t) + 0x15 * t
    g = 0xb4 * (1 - t) + 0x80 * t
    b = 0x56 * (1 - t) + 0x3d * t
    figura = min(
        caja(px, py, 128, 58, 44, 18, 18),        # start terminal
        segmento(px, py, 128, 76, 128, 96, 9),   # arrow down
        rombo(px, py, 128, 130, 36),             # decision
        segmento(px, py, 128, 164, 128, 180, 9),
        caja(px, py, 128, 198, 50, 20, 5),       # step
        segmento(px, py, 164, 130, 200, 130, 9),  # the other branch
        segmento(px, py, 200, 130, 200, 198, 9),
        segmento(px, py, 200, 198, 178, 198, 9),
    )
    blanco = cobertura(figura)
    r = r + (255 - r) * blanco
    g = g + (255 - g) * blanco
    b = b + (255 - b) * blanco
    return (round(r), round(g), round(b), round(255 * fondo))


def png(ancho, alto, filas):
    def trozo(tipo, datos):
        c = struct.pack(">I", len(datos)) + tipo + datos
        return c + struct.pack(">I", zlib.crc32(tipo + datos) & 0xFFFFFFFF)

    crudo = b"".join(b"\x00" + bytes(f) for f in filas)
    return (b"\x89PNG\r\n\x1a\n"
            + trozo(b"IHDR", struct.pack(">IIBBBBB", ancho, alto, 8, 6, 0, 0, 0))
            + trozo(b"IDAT", zlib.compress(crudo, 9))
            + trozo(b"IEND", b""))


def main():
    salida = sys.argv[1] if len(sys.argv) > 1 else "logo.png"
    filas = []
    for y in range(N):
        fila = []
        for x in range(N):
            fila.extend(pixel(x, y))
        filas.append(fila)
    with open(salida, "wb") as f:
        f.write(png(N, N, filas))


if __name__ == "__main__":
    main()
