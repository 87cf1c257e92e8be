// The page's tests' pictures: the native viewer's PPMs read, and the tolerant comparison of two
// pictures of one view.
'use strict';

const fs = require('fs');

// A binary PPM (P6, 8 bits) as {width, height, data} with four bytes a pixel.
function readPpm(file) {
  const bytes = fs.readFileSync(file);
  const fields = [];
  let at = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(bytes[at]))) ++at;
    if (bytes[at] === 0x23) {  // a comment line
      while (bytes[at] !== 0x0a) ++at;
      continue;
    }
    const start = at;
    while (!/\s/.test(String.fromCharCode(bytes[at]))) ++at;
    fields.push(bytes.toString('latin1', start, at));
  }
  ++at;
  const [magic, width, height, max] = [fields[0], Number(fields[1]), Number(fields[2]), Number(fields[3])];
  if (magic !== 'P6' || max !== 255) throw new Error(`${file}: not an 8-bit P6 PPM`);
  const data = Buffer.alloc(width * height * 4, 255);
  for (let i = 0; i < width * height; ++i) bytes.copy(data, i * 4, at + i * 3, at + i * 3 + 3);
  return {width, height, data};
}

// The share of A's pixels with no pixel of B within 1 px whose channels are all within 2
// levels, the larger of the two directions.
function unexplained(a, b) {
  const one = (p, q) => {
    let count = 0;
    for (let y = 0; y < p.height; ++y) {
      for (let x = 0; x < p.width; ++x) {
        const i = (y * p.width + x) * 4;
        let matched = false;
        for (let dy = -1; dy <= 1 && !matched; ++dy) {
          for (let dx = -1; dx <= 1 && !matched; ++dx) {
            const u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= q.width || v >= q.height) continue;
            const j = (v * q.width + u) * 4;
            matched = Math.abs(p.data[i] - q.data[j]) <= 2 &&
                      Math.abs(p.data[i + 1] - q.data[j + 1]) <= 2 &&
                      Math.abs(p.data[i + 2] - q.data[j + 2]) <= 2;
          }
        }
        if (!matched) ++count;
      }
    }
    return count / (p.width * p.height);
  };
  return Math.max(one(a, b), one(b, a));
}

// How many blocks (those at the edges smaller) have a channel mean more than 8 levels apart
// between A and B. A block is 16 x 16 pixels of an 800-pixel-wide picture and the same share of
// a wider one (32 x 32 at 1600), so that a picture has as many blocks at every pixel ratio.
function blocksOff(a, b) {
  const side = Math.max(1, Math.round(16 * a.width / 800));
  let count = 0;
  for (let by = 0; by < a.height; by += side) {
    for (let bx = 0; bx < a.width; bx += side) {
      const sum = [0, 0, 0, 0, 0, 0];
      let n = 0;
      for (let y = by; y < Math.min(by + side, a.height); ++y) {
        for (let x = bx; x < Math.min(bx + side, a.width); ++x) {
          const i = (y * a.width + x) * 4;
          for (let c = 0; c < 3; ++c) {
            sum[c] += a.data[i + c];
            sum[c + 3] += b.data[i + c];
          }
          ++n;
        }
      }
      if ([0, 1, 2].some((c) => Math.abs(sum[c] - sum[c + 3]) / n > 8)) ++count;
    }
  }
  return count;
}

// Two renderers' pictures of one view: few unexplained pixels and few blocks off. A picture one
// degree off has 8-24% and 35-170 blocks off; the page against the native viewer 1.4-5.5% and 0-6.
const limits = {unexplained: 0.07, blocks: 15};
function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    return {same: false, why: `${a.width}x${a.height} against ${b.width}x${b.height}`};
  const figures = {unexplained: unexplained(a, b), blocks: blocksOff(a, b)};
  figures.same = figures.unexplained <= limits.unexplained && figures.blocks <= limits.blocks;
  figures.why = `${(100 * figures.unexplained).toFixed(2)}% unexplained, ${figures.blocks} blocks off`;
  return figures;
}

function equal(a, b) {
  return a.width === b.width && a.height === b.height && a.data.equals(b.data);
}

module.exports = {readPpm, compare, equal, limits};
