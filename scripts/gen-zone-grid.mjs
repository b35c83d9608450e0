// Converts the time zone boundaries of the geo-tz package (the timezone-boundary-builder polygons, data
// under the ODbL) into the compact zone grid the program ships (assets/zones/timezones.bin).
//
//   node scripts/gen-zone-grid.mjs <unpacked geo-tz package directory> <output file>
//   node scripts/gen-zone-grid.mjs --seal <grid file>
//
// --seal rewrites a grid made by an earlier version of this converter (magic "TARVOTZ1", no checksum)
// in the current format, its content unchanged: the same bytes the conversion would write now.
//
// Normally run through scripts/gen-zone-grid.sh, which fetches the pinned package first. Needs nothing
// but node: the package's geobuf features are decoded here.
//
// The data set is the full one, a zone for every identifier of the tz database ("timezones.geojson";
// ZONE_PRODUCT=timezones-now.geojson picks the smaller set where zones that agree from now on are
// merged, which is right only with the newest tz database: an older one on the user's system may still
// hold a clock change the merged zone's representative has dropped).
//
// The polygons are rasterised onto a grid of 1/128 degree (about 870 m north-south) by sampling each
// cell's centre, then every 1-degree tile is stored as a quadtree that splits only where the zone
// changes, so open land and sea cost one entry per tile and only borders and coasts are refined. Equal
// subtrees are stored once. Where two zones claim a cell, the first feature of the package's quad wins.
//
// File layout (all integers little-endian):
//   0   char[8]  "TARVOTZ2" (the last character is the format version)
//   8   u32      cells per degree (128; the quadtree below a tile has log2 of it levels)
//   12  u32      zone count, the sea included as zone 0
//   16  u32      node count
//   20  u32      byte length of the zone names
//   24  u32      byte length of the source text
//   28  u32      CRC-32 (the one of zlib and PNG) of the whole file, these four bytes taken as 0; the
//                program refuses a file whose checksum does not match
//   32  zone names, each '\0'-terminated (zones 1..count-1 in name order; the sea has no name); a
//       name may be followed by a space and the zone to use where the first is unknown
//   ..  source text: what the data was made from
//   ..  tiles: 360 x 180 entries, row 0 the tiles from 90N to 89N, column 0 from 180W to 179W
//   ..  nodes: node count x 4 entries, the children in the order north-west, north-east, south-west,
//       south-east
// An entry (tile or child) is three bytes: with the top bit (0x800000) set, a node index in its low 23
// bits; otherwise a zone index, the whole square in that zone.

import fs from 'node:fs';
import path from 'node:path';

const CELLS_PER_DEGREE = 128;
const WIDTH = 360 * CELLS_PER_DEGREE;
const HEIGHT = 180 * CELLS_PER_DEGREE;
const SEA = 0;
const NODE_BIT = 0x800000; // of a three-byte entry
const PRODUCT = process.env.ZONE_PRODUCT || 'timezones.geojson';

// ------------------------------------------------------------------------------------------------
// A protocol-buffer reader, enough for geobuf.

class Reader {
    constructor(buf, pos = 0, end = buf.length) {
        this.buf = buf;
        this.pos = pos;
        this.end = end;
    }
    varint() {
        let result = 0;
        let shift = 1;
        for (;;) {
            if (this.pos >= this.end) throw new Error('truncated varint');
            const b = this.buf[this.pos++];
            result += (b & 0x7f) * shift;
            if (b < 0x80) return result;
            shift *= 128;
        }
    }
    svarint() {
        const n = this.varint();
        return n % 2 === 0 ? n / 2 : -(n + 1) / 2;
    }
    bytes() {
        const len = this.varint();
        const start = this.pos;
        this.pos += len;
        if (this.pos > this.end) throw new Error('truncated field');
        return new Reader(this.buf, start, this.pos);
    }
    string() {
        const r = this.bytes();
        return this.buf.toString('utf8', r.pos, r.end);
    }
    skip(wireType) {
        if (wireType === 0) this.varint();
        else if (wireType === 1) this.pos += 8;
        else if (wireType === 2) this.bytes();
        else if (wireType === 5) this.pos += 4;
        else throw new Error('unsupported wire type ' + wireType);
    }
    fields(handler) {
        while (this.pos < this.end) {
            const key = this.varint();
            const field = Math.floor(key / 8);
            const wireType = key & 7;
            if (!handler(field, wireType)) this.skip(wireType);
        }
    }
    packed(wireType, read) {
        const out = [];
        if (wireType === 2) {
            const r = this.bytes();
            while (r.pos < r.end) out.push(read(r));
        } else {
            out.push(read(this));
        }
        return out;
    }
}

// Decodes a geobuf feature collection into [{tzid, polygons: [[ring: Float64Array lon,lat,...]]}].
function decodeGeobuf(buf) {
    const keys = [];
    let dim = 2;
    let precision = 6;
    const features = [];
    const top = new Reader(buf);
    top.fields((field) => {
        if (field === 1) keys.push(top.string());
        else if (field === 2) dim = top.varint();
        else if (field === 3) precision = top.varint();
        else if (field === 4) {
            const fc = top.bytes();
            fc.fields((f) => {
                if (f !== 1) return false;
                features.push(fc.bytes());
                return true;
            });
        } else return false;
        return true;
    });
    const scale = Math.pow(10, precision);
    return features.map((fr) => {
        let geometry = null;
        const values = [];
        let properties = [];
        fr.fields((f, wt) => {
            if (f === 1) geometry = readGeometry(fr.bytes(), dim, scale);
            else if (f === 13) {
                const vr = fr.bytes();
                let value = null;
                vr.fields((vf) => {
                    if (vf === 1) value = vr.string();
                    else return false;
                    return true;
                });
                values.push(value);
            } else if (f === 14) properties = properties.concat(fr.packed(wt, (r) => r.varint()));
            else return false;
            return true;
        });
        let tzid = null;
        for (let i = 0; i + 1 < properties.length; i += 2)
            if (keys[properties[i]] === 'tzid') tzid = values[properties[i + 1]];
        if (!tzid) throw new Error('feature without tzid');
        return { tzid, polygons: geometry };
    });
}

function readGeometry(gr, dim, scale) {
    let type = 0;
    let lengths = null;
    let coords = [];
    const parts = [];
    gr.fields((f, wt) => {
        if (f === 1) type = gr.varint();
        else if (f === 2) lengths = gr.packed(wt, (r) => r.varint());
        else if (f === 3) coords = coords.concat(gr.packed(wt, (r) => r.svarint()));
        else if (f === 4) parts.push(readGeometry(gr.bytes(), dim, scale));
        else return false;
        return true;
    });
    const ring = (start, end) => {
        // Delta-coded from the ring's first point; closed rings omit the repeated last point.
        const out = new Float64Array(((end - start) / dim) * 2);
        let x = 0;
        let y = 0;
        for (let i = start, o = 0; i < end; i += dim, o += 2) {
            x += coords[i];
            y += coords[i + 1];
            out[o] = x / scale;
            out[o + 1] = y / scale;
        }
        return out;
    };
    if (type === 4) { // Polygon
        if (!lengths) return [[ring(0, coords.length)]];
        const rings = [];
        let start = 0;
        for (const n of lengths) {
            rings.push(ring(start, start + n * dim));
            start += n * dim;
        }
        return [rings];
    }
    if (type === 5) { // MultiPolygon
        if (!lengths) return [[ring(0, coords.length)]];
        const polygons = [];
        let start = 0;
        let j = 1;
        for (let p = 0; p < lengths[0]; p++) {
            const rings = [];
            for (let k = 0; k < lengths[j]; k++) {
                const end = start + lengths[j + 1 + k] * dim;
                rings.push(ring(start, end));
                start = end;
            }
            j += lengths[j] + 1;
            polygons.push(rings);
        }
        return polygons;
    }
    if (type === 6) return parts.flat(); // GeometryCollection of polygons
    throw new Error('unexpected geometry type ' + type);
}

// ------------------------------------------------------------------------------------------------
// Rasterisation: a cell belongs to a polygon when its centre lies inside (even-odd over all rings).

function fillRect(grid, rows, cols, zone) {
    for (let j = rows[0]; j < rows[1]; j++) grid.fill(zone, j * WIDTH + cols[0], j * WIDTH + cols[1]);
}

// Fills the cells of rows x cols whose centres lie inside the feature.
function fillFeature(grid, polygons, zone, rows, cols) {
    const edges = [];
    for (const polygon of polygons)
        for (const ring of polygon) {
            const n = ring.length / 2;
            for (let k = 0; k < n; k++) {
                const k2 = (k + 1) % n;
                const x0 = (ring[2 * k] + 180) * CELLS_PER_DEGREE;
                const y0 = (90 - ring[2 * k + 1]) * CELLS_PER_DEGREE;
                const x1 = (ring[2 * k2] + 180) * CELLS_PER_DEGREE;
                const y1 = (90 - ring[2 * k2 + 1]) * CELLS_PER_DEGREE;
                if (y0 === y1) continue;
                edges.push(y0 < y1 ? [y0, x0, y1, x1] : [y1, x1, y0, x0]);
            }
        }
    // Rows whose centre row+0.5 lies in [ytop, ybottom) of an edge cross it.
    const buckets = new Map();
    for (const e of edges) {
        const first = Math.max(rows[0], Math.ceil(e[0] - 0.5));
        const last = Math.min(rows[1] - 1, Math.ceil(e[2] - 0.5) - 1);
        if (first > last) continue;
        e.push(last);
        if (!buckets.has(first)) buckets.set(first, []);
        buckets.get(first).push(e);
    }
    let active = [];
    const xs = [];
    for (let j = rows[0]; j < rows[1]; j++) {
        const starting = buckets.get(j);
        if (starting) active = active.concat(starting);
        if (active.length === 0) continue;
        const yc = j + 0.5;
        xs.length = 0;
        for (const e of active) xs.push(e[1] + ((yc - e[0]) * (e[3] - e[1])) / (e[2] - e[0]));
        xs.sort((a, b) => a - b);
        for (let k = 0; k + 1 < xs.length; k += 2) {
            const from = Math.max(cols[0], Math.ceil(xs[k] - 0.5));
            const to = Math.min(cols[1], Math.ceil(xs[k + 1] - 0.5));
            if (from < to) grid.fill(zone, j * WIDTH + from, j * WIDTH + to);
        }
        active = active.filter((e) => e[4] > j);
    }
}

// ------------------------------------------------------------------------------------------------

// Rasterises one of the package's data sets into `grid` (a typed array of WIDTH x HEIGHT cells, row 0
// at the north); returns the zone names, zone i + 1 being zoneNames[i].
function rasterise(packageDir, product, grid) {
    const index = JSON.parse(fs.readFileSync(path.join(packageDir, `data/${product}.index.json`), 'utf8'));
    const features = fs.readFileSync(path.join(packageDir, `data/${product}.geo.dat`));

    // Zone 0 is the sea; the rest in name order so that the output does not depend on the index's.
    const names = new Set(index.timezones);
    const leaves = [];
    const collect = (node, rows, cols, quad) => {
        for (const [key, child] of Object.entries(node)) {
            const midRow = Math.floor((90 - quad.midLat) * CELLS_PER_DEGREE - 0.5) + 1;
            const midCol = Math.ceil((quad.midLon + 180) * CELLS_PER_DEGREE - 0.5);
            const north = key === 'a' || key === 'b';
            const east = key === 'a' || key === 'd';
            const r = north ? [rows[0], Math.max(rows[0], midRow)] : [Math.min(rows[1], midRow), rows[1]];
            const c = east ? [Math.min(cols[1], midCol), cols[1]] : [cols[0], Math.max(cols[0], midCol)];
            const q = {
                top: north ? quad.top : quad.midLat,
                bottom: north ? quad.midLat : quad.bottom,
                left: east ? quad.midLon : quad.left,
                right: east ? quad.right : quad.midLon,
            };
            q.midLat = (q.top + q.bottom) / 2;
            q.midLon = (q.left + q.right) / 2;
            if (Array.isArray(child)) leaves.push({ rows: r, cols: c, uniform: index.timezones[child[0]] });
            else if (child && typeof child.pos === 'number' && child.len) leaves.push({ rows: r, cols: c, pos: child.pos, len: child.len });
            else if (child && typeof child === 'object') collect(child, r, c, q);
        }
    };
    collect(index.lookup, [0, HEIGHT], [0, WIDTH], { top: 89.9999, bottom: -89.9999, left: -179.9999, right: 179.9999, midLat: 0, midLon: 0 });

    const decoded = [];
    for (const leaf of leaves) {
        if (leaf.uniform) continue;
        leaf.features = decodeGeobuf(features.subarray(leaf.pos, leaf.pos + leaf.len));
        for (const f of leaf.features) names.add(f.tzid);
        decoded.push(leaf);
    }
    const zoneNames = [...names].sort();
    if (zoneNames.length >= Math.min(NODE_BIT, 2 ** (8 * grid.BYTES_PER_ELEMENT))) throw new Error('too many zones');
    const zoneOf = new Map(zoneNames.map((name, i) => [name, i + 1]));

    for (const leaf of leaves) {
        if (leaf.uniform) fillRect(grid, leaf.rows, leaf.cols, zoneOf.get(leaf.uniform));
    }
    for (const leaf of decoded) {
        // Paint features last to first so that where two overlap the first in the file wins.
        for (let k = leaf.features.length - 1; k >= 0; k--)
            fillFeature(grid, leaf.features[k].polygons, zoneOf.get(leaf.features[k].tzid), leaf.rows, leaf.cols);
    }
    console.error(`${product}: ${leaves.length} quads (${decoded.length} with boundaries), ${zoneNames.length} zones`);
    return zoneNames;
}

// ------------------------------------------------------------------------------------------------
// The checksum and the format version.

const MAGIC = 'TARVOTZ2';
const CHECKSUM_OFFSET = 28;

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();

function crc32(buf) {
    let crc = 0xffffffff;
    for (let i = 0; i < buf.length; i++) crc = CRC_TABLE[(crc ^ buf[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
}

// Writes the magic of the current format and the checksum into a whole grid (in place).
function seal(buf) {
    buf.write(MAGIC, 0, 'latin1');
    buf.writeUInt32LE(0, CHECKSUM_OFFSET);
    buf.writeUInt32LE(crc32(buf), CHECKSUM_OFFSET);
    return buf;
}

function sealFile(file) {
    const buf = fs.readFileSync(file);
    const magic = buf.toString('latin1', 0, 8);
    if (buf.length < 32 || !magic.startsWith('TARVOTZ')) throw new Error(`${file} is not a zone grid`);
    if (magic === 'TARVOTZ1' && buf.readUInt32LE(CHECKSUM_OFFSET) !== 0) throw new Error(`${file}: reserved field not 0`);
    if (magic !== 'TARVOTZ1' && magic !== MAGIC) throw new Error(`${file}: unknown format ${magic}`);
    fs.writeFileSync(file, seal(buf));
    console.error(`${file} sealed: checksum ${buf.readUInt32LE(CHECKSUM_OFFSET).toString(16).padStart(8, '0')}`);
}

function main() {
    const args = process.argv.slice(2);
    if (args[0] === '--seal' && args.length === 2) {
        sealFile(args[1]);
        return;
    }
    const [packageDir, outFile] = args;
    if (!packageDir || !outFile) {
        console.error('usage: node gen-zone-grid.mjs <geo-tz package directory> <output file>');
        console.error('       node gen-zone-grid.mjs --seal <grid file>');
        process.exit(2);
    }
    const pkg = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8'));
    const grid = new Uint16Array(WIDTH * HEIGHT);
    const zoneNames = rasterise(packageDir, PRODUCT, grid);

    // A zone this data set knows may be too new for the tz database of the user's system. Each zone
    // also names the zone of the "now" set that covers most of it, one that keeps the same clock from
    // now on and that older databases know, for the program to fall back on.
    const now = new Uint8Array(WIDTH * HEIGHT);
    const nowNames = rasterise(packageDir, 'timezones-now.geojson', now);
    const votes = new Uint32Array((zoneNames.length + 1) * (nowNames.length + 1));
    for (let k = 0; k < grid.length; k++) votes[grid[k] * (nowNames.length + 1) + now[k]]++;
    const entryNames = zoneNames.map((name, i) => {
        let best = 0;
        const row = (i + 1) * (nowNames.length + 1);
        for (let z = 1; z <= nowNames.length; z++) if (votes[row + z] > votes[row + best]) best = z;
        return best && nowNames[best - 1] !== name ? `${name} ${nowNames[best - 1]}` : name;
    });

    const source = `geo-tz ${pkg.version} data/${PRODUCT} (timezone-boundary-builder, ODbL)`;

    // Quadtrees.
    // Equal subtrees are stored once (most border squares repeat the same few patterns), so the
    // quadtrees form one graph of shared nodes.
    const nodes = [];
    const uniq = new Map();
    const build = (row, col, size) => {
        if (size === 1) return grid[row * WIDTH + col];
        const h = size / 2;
        const children = [build(row, col, h), build(row, col + h, h), build(row + h, col, h), build(row + h, col + h, h)];
        if (children.every((c) => c === children[0]) && children[0] < NODE_BIT) return children[0];
        const key = children.join(',');
        const have = uniq.get(key);
        if (have !== undefined) return have;
        nodes.push(children);
        const id = nodes.length - 1 + NODE_BIT;
        uniq.set(key, id);
        return id;
    };
    const tiles = [];
    for (let ty = 0; ty < 180; ty++)
        for (let tx = 0; tx < 360; tx++) tiles.push(build(ty * CELLS_PER_DEGREE, tx * CELLS_PER_DEGREE, CELLS_PER_DEGREE));
    if (nodes.length >= NODE_BIT) throw new Error('too many nodes for three bytes an entry');

    const nameText = entryNames.map((n) => n + '\0').join('');
    const namesLength = Buffer.byteLength(nameText, 'utf8');
    const text = Buffer.from(nameText + source, 'utf8');
    const header = Buffer.alloc(32);
    header.writeUInt32LE(CELLS_PER_DEGREE, 8);
    header.writeUInt32LE(zoneNames.length + 1, 12);
    header.writeUInt32LE(nodes.length, 16);
    header.writeUInt32LE(namesLength, 20);
    header.writeUInt32LE(text.length - namesLength, 24);
    const entries = tiles.concat(nodes.flat());
    const entryBuf = Buffer.alloc(entries.length * 3);
    entries.forEach((v, i) => entryBuf.writeUIntLE(v, i * 3, 3));
    const out = seal(Buffer.concat([header, text, entryBuf]));
    fs.writeFileSync(outFile, out);
    console.error(`${nodes.length} nodes, ${out.length} bytes written to ${outFile}`);
}

main();
