// The page in headless Chromium: a server on 127.0.0.1 for the build's files, the browser from
// PATH through playwright-core (which downloads nothing), keys, pictures and the tolerant
// comparison of two pictures.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const {execFileSync} = require('child_process');
const {chromium} = require('playwright-core');
const {PNG} = require('pngjs');

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

// Serves the files of ROOT on a free 127.0.0.1 port; resolves to [server, its address].
function serve(root) {
  const server = http.createServer((request, response) => {
    const name = path.join(root, path.normalize(decodeURIComponent(request.url.split('?')[0])));
    fs.readFile(name, (error, body) => {
      if (error || !name.startsWith(root)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'text/plain'});
      response.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve([server, `http://127.0.0.1:${server.address().port}/`])));
}

// Chromium with software WebGL, every host name but 127.0.0.1 unresolvable and no background
// traffic of its own.
function launch(extraArgs = []) {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).trim();
  return chromium.launch({
    executablePath,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
           '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
           '--disable-background-networking', '--disable-component-update', '--no-first-run',
           ...extraArgs],
  });
}

const patience = 30000;

// The viewer's page, opened and waiting for its first key. The page's console lines are kept.
class Viewer {
  static async open(browser, address) {
    const page = await browser.newPage({viewport: {width: 1000, height: 800}});
    const viewer = new Viewer(page);
    page.on('console', (message) => viewer.console.push([message.type(), message.text()]));
    page.on('pageerror', (error) => viewer.console.push(['pageerror', String(error)]));
    await page.goto(address + 'index.html');
    await page.waitForFunction(() => window.isoviewStatus !== undefined ||
                                     (window.Module && window.Module.isoviewQueue &&
                                      window.Module.ctx), null, {timeout: patience});
    return viewer;
  }

  constructor(page) {
    this.page = page;
    this.console = [];
    this.pressed = 0;
  }

  frames() { return this.page.evaluate(() => Module.isoviewFrames); }

  // Presses KEY (a key name of playwright's) COUNT times and waits until every press is drawn.
  press(key, count = 1) { return this.pressAll(Array(count).fill(key)); }

  async pressAll(keys) {
    for (const key of keys) await this.page.keyboard.press(key);
    await this.drawn(keys.length);
  }

  // Sends raw key-down events, as a keyboard would, one after the other without waiting for
  // each: {key, code, keypad, keyCode, repeat}; a repeated key has no key-up between its downs.
  keyDown(event, count = 1) { return this.keyDowns(Array(count).fill(event)); }

  async keyDowns(events) {
    const session = await this.session();
    const sent = [];
    events.forEach((event, i) => {
      const fields = {key: event.key, code: event.code, isKeypad: !!event.keypad,
                      windowsVirtualKeyCode: event.keyCode || 0};
      const repeated = !!event.repeat && i > 0 && events[i - 1] === event;
      sent.push(session.send('Input.dispatchKeyEvent',
                             {type: 'rawKeyDown', ...fields, autoRepeat: repeated}));
      if (!event.repeat) sent.push(session.send('Input.dispatchKeyEvent', {type: 'keyUp', ...fields}));
    });
    await Promise.all(sent);
    await this.drawn(events.length);
  }

  async session() {
    if (!this.cdp) this.cdp = await this.page.context().newCDPSession(this.page);
    return this.cdp;
  }

  async drawn(count) {
    this.pressed += count;
    const expected = this.pressed;
    await this.page.waitForFunction((n) => Module.isoviewFrames >= n, expected,
                                    {timeout: patience});
    const frames = await this.frames();
    if (frames !== expected) throw new Error(`${frames} frames after ${expected} keys`);
  }

  // The canvas as the screen shows it: {width, height, data} with four bytes a pixel.
  async picture() {
    const box = await this.page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height};
    });
    return PNG.sync.read(await this.page.screenshot({clip: box}));
  }

  status() { return this.page.evaluate(() => window.isoviewStatus); }
}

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

// How many 16 x 16 blocks (those at the edges smaller) have a channel mean more than 8 levels
// apart between A and B.
function blocksOff(a, b) {
  let count = 0;
  for (let by = 0; by < a.height; by += 16) {
    for (let bx = 0; bx < a.width; bx += 16) {
      const sum = [0, 0, 0, 0, 0, 0];
      let n = 0;
      for (let y = by; y < Math.min(by + 16, a.height); ++y) {
        for (let x = bx; x < Math.min(bx + 16, a.width); ++x) {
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

module.exports = {serve, launch, Viewer, readPpm, compare, equal, limits, patience};
