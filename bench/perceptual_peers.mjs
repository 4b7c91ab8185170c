// The peer side of bench/compare_perceptual_peers.sh, run with node from the
// folder where pixelmatch 7.2.0 (as pixelmatch7) and 8.0.0 (as pixelmatch8)
// are installed, pngjs with them.
//
//   node perceptual_peers.mjs generate DIR SEED
//       writes test pairs DIR/<name>_a.png and DIR/<name>_b.png: noise with
//       small and large changes (opaque, as RGB files), shapes with
//       anti-aliased edges moved by a fraction of a pixel, and both again
//       with alpha (RGBA files)
//   node perceptual_peers.mjs check OURS.jsonl FIRST.png SECOND.png STEPS
//       runs both peers on the pair at the threshold steps STEPS ("all":
//       0..1000; "curve": every hundredth and 30 more steps, chosen by the
//       pair's name) with includeAA false and true, and holds each count
//       against ortlan_perceptual_counts' lines in OURS.jsonl; prints one JSON
//       line: {"pair":..,"checks":N,"mismatches":[...]}
import fs from 'fs';
import path from 'path';
import {PNG} from 'pngjs';
import pixelmatch7 from 'pixelmatch7';
import pixelmatch8 from 'pixelmatch8';

// xorshift32: the same pairs for the same seed on every machine.
function random(seed) {
  let s = (seed >>> 0) || 1;
  return () => { s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0; return s / 4294967296; };
}

function writePng(file, width, height, rgba, alpha) {
  const png = new PNG({width, height, colorType: alpha ? 6 : 2, inputColorType: 6, inputHasAlpha: true});
  png.data = Buffer.from(rgba.buffer, rgba.byteOffset, rgba.length);
  fs.writeFileSync(file, PNG.sync.write(png, {colorType: alpha ? 6 : 2, inputColorType: 6, inputHasAlpha: true}));
}

// Noise: every pixel random; the second picture changes a share of them by
// an amount from tiny to large, so that many differences lie near thresholds.
function noisePair(rnd, width, height, alpha) {
  const a = new Uint8Array(width * height * 4);
  for (let p = 0; p < width * height; p++) {
    const grey = rnd() < 0.3;
    const v = rnd() * 256 | 0;
    for (let c = 0; c < 3; c++) a[p * 4 + c] = grey ? v : rnd() * 256 | 0;
    a[p * 4 + 3] = alpha && rnd() < 0.5 ? rnd() * 256 | 0 : 255;
  }
  const b = Uint8Array.from(a);
  for (let p = 0; p < width * height; p++) {
    if (rnd() < 0.4) continue;
    const spread = [1, 3, 8, 30, 256][rnd() * 5 | 0];
    for (let c = 0; c < 4; c++) {
      if (c === 3 && (!alpha || rnd() < 0.7)) continue;
      const v = b[p * 4 + c] + Math.round((rnd() - 0.5) * spread);
      b[p * 4 + c] = Math.max(0, Math.min(255, v));
    }
  }
  return [a, b];
}

// Shapes drawn with coverage-weighted edges, the second copy moved by a
// fraction of a pixel and given a few real changes: what anti-aliasing does
// between two renderings.
function drawShapes(rnd, width, height, shapes, dx, dy, alpha) {
  const img = new Float64Array(width * height * 4);
  for (let p = 0; p < width * height; p++) img.set([255, 255, 255, 255], p * 4);
  for (const s of shapes) {
    for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) {
      let cover = 0;
      for (let sy = 0; sy < 4; sy++) for (let sx = 0; sx < 4; sx++) {
        const px = x + (sx + 0.5) / 4 - dx, py = y + (sy + 0.5) / 4 - dy;
        const inside = s.round ? (px - s.cx) ** 2 + (py - s.cy) ** 2 <= s.r * s.r
                               : px >= s.x && px < s.x + s.w && py >= s.y && py < s.y + s.h;
        if (inside) cover++;
      }
      if (!cover) continue;
      const k = cover / 16, p = (y * width + x) * 4;
      for (let c = 0; c < 4; c++) img[p + c] = img[p + c] * (1 - k) + s.colour[c] * k;
    }
  }
  const out = new Uint8Array(width * height * 4);
  for (let i = 0; i < out.length; i++) out[i] = Math.round(img[i]);
  if (!alpha) for (let p = 0; p < width * height; p++) out[p * 4 + 3] = 255;
  return out;
}

function shapesPair(rnd, width, height, alpha) {
  const shapes = [];
  const count = 3 + (rnd() * 6 | 0);
  for (let n = 0; n < count; n++) {
    const colour = rnd() < 0.5 ? [0, 0, 0, 255] : [rnd() * 256 | 0, rnd() * 256 | 0, rnd() * 256 | 0, alpha ? rnd() * 256 | 0 : 255];
    if (rnd() < 0.5) shapes.push({round: true, cx: rnd() * width, cy: rnd() * height, r: 1 + rnd() * width / 4, colour});
    else shapes.push({x: rnd() * width, y: rnd() * height, w: 1 + rnd() * width / 2, h: 1 + rnd() * height / 3, colour});
  }
  const a = drawShapes(rnd, width, height, shapes, 0, 0, alpha);
  const b = drawShapes(rnd, width, height, shapes, (rnd() - 0.5) * 0.8, (rnd() - 0.5) * 0.8, alpha);
  for (let n = rnd() * 4 | 0; n > 0; n--) b.set([rnd() * 256 | 0, rnd() * 256 | 0, rnd() * 256 | 0, 255], (rnd() * width * height | 0) * 4);
  return [a, b];
}

function generate(dir, seed) {
  fs.mkdirSync(dir, {recursive: true});
  const rnd = random(seed);
  const kinds = {noise: noisePair, shapes: shapesPair};
  for (const [kind, make] of Object.entries(kinds)) for (const alpha of [false, true]) for (let n = 0; n < 6; n++) {
    const width = 8 + (rnd() * 120 | 0), height = 8 + (rnd() * 90 | 0);
    const [a, b] = make(rnd, width, height, alpha);
    const name = `${kind}${alpha ? '-alpha' : ''}-${seed}-${n}`;
    writePng(path.join(dir, `${name}_a.png`), width, height, a, alpha);
    writePng(path.join(dir, `${name}_b.png`), width, height, b, alpha);
  }
}

function stepsFor(which, name) {
  if (which === 'all') return Array.from({length: 1001}, (_, k) => k);
  const steps = new Set(Array.from({length: 101}, (_, j) => j * 10));
  const rnd = random([...name].reduce((h, c) => (h * 31 + c.charCodeAt(0)) >>> 0, 7));
  while (steps.size < 131) steps.add(rnd() * 1001 | 0);
  return [...steps].sort((x, y) => x - y);
}

function check(oursFile, firstFile, secondFile, which) {
  const ours = fs.readFileSync(oursFile, 'utf8').trim().split('\n').map(l => JSON.parse(l));
  const a = PNG.sync.read(fs.readFileSync(firstFile)), b = PNG.sync.read(fs.readFileSync(secondFile));
  const name = path.basename(firstFile);
  const mismatches = [];
  let checks = 0;
  if (a.width !== b.width || a.height !== b.height) throw new Error(`${name}: the peers compare pictures of one size only`);
  for (const [metric, match] of [['oklab', pixelmatch8], ['yiq', pixelmatch7]]) for (const includeAA of [false, true]) {
    const line = ours.find(o => o.metric === metric && o.countAntialiased === includeAA);
    for (const k of stepsFor(which, name)) {
      const peer = match(a.data, b.data, null, a.width, a.height, {threshold: k / 1000, includeAA});
      checks++;
      if (peer !== line.unmatched[k]) mismatches.push({metric, includeAA, threshold: k / 1000, peer, ortlan: line.unmatched[k]});
    }
  }
  console.log(JSON.stringify({pair: name, width: a.width, height: a.height, checks, mismatches}));
}

const [command, ...args] = process.argv.slice(2);
if (command === 'generate') generate(args[0], Number(args[1]));
else if (command === 'check') check(args[0], args[1], args[2], args[3] || 'curve');
else { console.error('usage: perceptual_peers.mjs generate DIR SEED | check OURS.jsonl FIRST SECOND [all|curve]'); process.exit(2); }
