#!/usr/bin/env python3
"""Builds assets/basemap/naturalearth-50m.bin, the offline vector basemap of the map module.

Source: Natural Earth 1:50m land and admin-0 countries (public domain, naturalearthdata.com), as
packaged in TopoJSON by the npm package world-atlas 2.0.2 (ISC licence). Run:

    npm pack world-atlas@2.0.2 && tar xzf world-atlas-2.0.2.tgz
    python3 scripts/gen-basemap.py package/land-50m.json package/countries-50m.json \
        assets/basemap/naturalearth-50m.bin

File layout (little endian):
    "TNE1", uint32 layer count, then per layer: uint8 kind (0 land polygons, 1 border lines),
    uint32 part count, then per part: varint point count and, per point, zigzag varints of the
    longitude and latitude steps from the previous point in units of 1e-4 degree (the first point
    steps from 0, 0).
"""
import json
import struct
import sys

UNIT = 1e-4


def decode_arcs(topo):
    sx, sy = topo["transform"]["scale"]
    tx, ty = topo["transform"]["translate"]
    arcs = []
    for arc in topo["arcs"]:
        x = y = 0
        points = []
        for dx, dy in arc:
            x += dx
            y += dy
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def arc_points(arcs, index):
    return arcs[index] if index >= 0 else list(reversed(arcs[~index]))


def ring_points(arcs, ring):
    points = []
    for index in ring:
        part = arc_points(arcs, index)
        points.extend(part if not points else part[1:])
    return points


def geometries(obj):
    if obj["type"] == "GeometryCollection":
        for g in obj["geometries"]:
            yield from geometries(g)
    else:
        yield obj


def land_rings(topo):
    arcs = decode_arcs(topo)
    rings = []
    for obj in topo["objects"].values():
        for g in geometries(obj):
            polygons = g["arcs"] if g["type"] == "MultiPolygon" else [g["arcs"]] if g["type"] == "Polygon" else []
            for polygon in polygons:
                for ring in polygon:
                    rings.append(ring_points(arcs, ring))
    return rings


def border_lines(topo):
    arcs = decode_arcs(topo)
    users = {}
    for obj in topo["objects"].values():
        if obj is not topo["objects"].get("countries"):
            continue
        for gi, g in enumerate(geometries(obj)):
            polygons = g["arcs"] if g["type"] == "MultiPolygon" else [g["arcs"]] if g["type"] == "Polygon" else []
            for polygon in polygons:
                for ring in polygon:
                    for index in ring:
                        users.setdefault(index if index >= 0 else ~index, set()).add(gi)
    return [arcs[i] for i, who in sorted(users.items()) if len(who) > 1]


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def zigzag(value):
    return (value << 1) ^ (value >> 63)


def encode_part(points):
    quantised = []
    for lon, lat in points:
        q = (round(lon / UNIT), round(lat / UNIT))
        if not quantised or quantised[-1] != q:
            quantised.append(q)
    out = bytearray(varint(len(quantised)))
    px = py = 0
    for x, y in quantised:
        out += varint(zigzag(x - px)) + varint(zigzag(y - py))
        px, py = x, y
    return bytes(out)


def main():
    land_file, countries_file, out_file = sys.argv[1:4]
    with open(land_file) as f:
        land = land_rings(json.load(f))
    with open(countries_file) as f:
        borders = border_lines(json.load(f))
    out = bytearray(b"TNE1") + struct.pack("<I", 2)
    for kind, parts in ((0, land), (1, borders)):
        parts = [p for p in parts if len(p) >= 2]
        out += struct.pack("<BI", kind, len(parts))
        for part in parts:
            out += encode_part(part)
    with open(out_file, "wb") as f:
        f.write(out)
    print(f"{out_file}: {len(land)} land rings, {len(borders)} border lines, {len(out)} bytes")


if __name__ == "__main__":
    main()
