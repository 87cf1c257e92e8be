// The page's tests: node web_test.js ENGINE BUILD CASE... runs the cases one after the other in
// one browser of ENGINE (chromium or firefox), each in pages of its own, and fails if any fails.
// BUILD is the browser build's tree: the page in page/, the GL calls' page in tests/web/, the
// native viewer's pictures of the same key sequences in tests/web/native/ (native-shots.sh); the
// install is made from it with the cmake of ISOVIEW_CMAKE. Every case ends with no warning or
// error on any of its pages' consoles but those it expects.
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync, spawn} = require('child_process');
const {serve, launch, Viewer, poll} = require('../../tools/web/page');
const {readPpm, compare, equal} = require('./pictures');

const [engine, build, ...caseNames] = process.argv.slice(2);
const pageDir = path.resolve(build, 'page');
const nativeDir = path.resolve(build, 'tests/web/native');

// What an engine cannot run, and why; such a case says so and counts as skipped.
const skipped = 77;
const cannot = {
  firefox: {
    'thousand-keys': 'the JavaScript heap is measured through the DevTools protocol, which ' +
                     'Firefox does not speak',
  },
};

const errorLine = 'Error in initing Drovik :: Pellum OpenGL!';

function isWhite(picture) {
  return picture.data.every((value) => value === 255);
}

// The key sequences of the native pictures: each one after the one before it.
const sequences = [
  {name: 'first-key', key: ' ', count: 1},
  {name: '40-up', key: 'ArrowUp', count: 40},
  {name: '30-left', key: 'ArrowLeft', count: 30},
  {name: '20-home', key: 'Home', count: 20},
];

// The page's picture against the native viewer's picture NAME, and the same comparison, which
// must fail, against the native picture one degree off; what goes wrong is added to FAILURES.
function againstNative(web, name, failures) {
  const result = compare(web, readPpm(path.join(nativeDir, `${name}.ppm`)));
  console.log(`${engine} ${name}: web against native: ${result.why}`);
  const off = compare(web, readPpm(path.join(nativeDir, `${name}.off.ppm`)));
  console.log(`${engine} ${name}: web against native one degree off: ${off.why}`);
  if (!result.same) failures.push(`${name}: the page's picture is not the native one: ${result.why}`);
  if (off.same) failures.push(`${name}: one degree off passes for the same picture: ${off.why}`);
}

// The keypad with NumLock off, as a keyboard sends it: the DOM key is the arrow, the code the
// keypad's digit.
const keypad = {
  up: {key: 'ArrowUp', code: 'Numpad8', keypad: true, keyCode: 0x26},
  down: {key: 'ArrowDown', code: 'Numpad2', keypad: true, keyCode: 0x28},
  left: {key: 'ArrowLeft', code: 'Numpad4', keypad: true, keyCode: 0x25},
  right: {key: 'ArrowRight', code: 'Numpad6', keypad: true, keyCode: 0x27},
  home: {key: 'Home', code: 'Numpad7', keypad: true, keyCode: 0x24},
  end: {key: 'End', code: 'Numpad1', keypad: true, keyCode: 0x23},
};
const mainBlock = {up: 'ArrowUp', down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight',
                   home: 'Home', end: 'End'};

// The box of the pixels that are neither white nor the clear colour: the surface.
function surfaceBox(picture) {
  const box = {left: Infinity, top: Infinity, right: -1, bottom: -1};
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const i = (y * picture.width + x) * 4;
      const [r, g, b] = picture.data.subarray(i, i + 3);
      if ((r === 255 && g === 255 && b === 255) || (r === 76 && g === 102 && b === 230)) continue;
      box.left = Math.min(box.left, x);
      box.top = Math.min(box.top, y);
      box.right = Math.max(box.right, x + 1);
      box.bottom = Math.max(box.bottom, y + 1);
    }
  }
  return box;
}

// The pixels of a picture grown by GROW around the canvas, at DISTANCE pixels outside the
// canvas's own (1 is the first ring outside it), as [r, g, b] triples.
function ring(picture, grow, distance) {
  const pixels = [];
  const inner = grow - distance;
  const outer = picture.width - 1 - inner;
  const bottom = picture.height - 1 - inner;
  for (let x = inner; x <= outer; ++x) {
    for (const y of [inner, bottom]) pixels.push([...picture.data.subarray((y * picture.width + x) * 4, (y * picture.width + x) * 4 + 3)]);
  }
  return pixels;
}

// Waits until the canvas's backing store is WIDTH x HEIGHT and the program has taken every
// event, its size message too.
async function backingStore(viewer, width, height) {
  try {
    await viewer.page.waitForFunction((w, h) => Module.canvas.width === w &&
                                      Module.canvas.height === h && Module.isoviewQueue.length === 0,
                                      poll, width, height);
  } catch (error) {
    const seen = await viewer.page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
    throw new Error(`the backing store is ${seen}, not ${width}x${height}: ${error.message}`);
  }
}

// Gives the canvas WIDTH x HEIGHT CSS pixels, at the page's pixel ratio RATIO.
async function resizeTo(viewer, width, height, ratio = 1) {
  await viewer.page.evaluate((w, h) => {
    Module.canvas.style.width = `${w}px`;
    Module.canvas.style.height = `${h}px`;
  }, width, height);
  await backingStore(viewer, width * ratio, height * ratio);
}

// At the pixel ratio RATIO the canvas keeps its CSS size and its backing store is that size
// times the ratio. After the key sequences up to 30-left the picture, one pixel a device pixel,
// is the native viewer's drawn at that size; resized to half its CSS size, the next key draws the
// picture into the backing store that follows. The page opens at the ratio OPENED, in a window of
// the same device pixels, and zooms to RATIO: the ratio grows, the CSS viewport shrinks.
async function pixelRatio(session, opened, ratio) {
  const [wide, high] = [1000 * ratio / opened, 800 * ratio / opened];
  const viewer = await session.open({ratio: opened, width: wide, height: high});
  if (ratio !== opened) await viewer.page.setViewport({width: 1000, height: 800, deviceScaleFactor: ratio});
  const [width, height] = [800 * ratio, 600 * ratio];
  await backingStore(viewer, width, height);
  assert.deepEqual(await viewer.page.evaluate(() => [Module.canvas.clientWidth, Module.canvas.clientHeight]),
                   [800, 600], 'the canvas left its CSS size');
  for (const sequence of sequences.slice(0, 3)) await viewer.press(sequence.key, sequence.count);
  const failures = [];
  againstNative(await viewer.picture(), `30-left-${width}x${height}`, failures);
  await resizeTo(viewer, 400, 300, ratio);
  await viewer.press(' ');
  const half = await viewer.picture();
  assert.deepEqual([half.width, half.height], [400 * ratio, 300 * ratio]);
  if (ratio === 2) againstNative(half, '30-left', failures);
  assert.deepEqual(failures, []);
}

const visibleText = (viewer) => viewer.page.evaluate(() => document.body.innerText.trim());

// Each case gets its session (below): the engine's browser, the page's address, and open(),
// which opens the viewer's page in that browser.
const cases = {
  // Before the program is there the page shows its help line, in sight on a short screen, and
  // the canvas's frame; the program is asked for only once that is on the screen. Then the
  // canvas takes the focus from Tab, shows it, has a name, and keys draw with the focus there
  // as after a click.
  async 'before-the-program'(session) {
    let asked;
    let release;
    const requested = new Promise((resolve) => { asked = resolve; });
    const program = new Promise((resolve) => { release = resolve; });
    const [server, address] = await serve(pageDir, {'isoview.js': () => {
      asked();
      return program;
    }});
    try {
      const viewer = await session.load(address + 'index.html', {width: 1000, height: 500});
      await requested;
      const grow = 8;
      const before = await viewer.picture(grow);
      assert.ok(ring(before, grow, 1).concat(ring(before, grow, 2)).every(
                    ([r, g, b]) => r === 118 && g === 118 && b === 118),
                'the canvas has no frame before the program is there');
      assert.ok(ring(before, grow, 6).every(([r, g, b]) => r === 255 && g === 255 && b === 255),
                'a focus ring shows while nothing has the focus');
      const help = await viewer.page.evaluate(() => {
        const r = document.getElementById('keys').getBoundingClientRect();
        return {top: r.top, bottom: r.bottom, height: window.innerHeight,
                text: document.getElementById('keys').innerText};
      });
      assert.ok(help.text.startsWith('Press any key') && help.top >= 0 && help.bottom <= help.height,
                `the help line is not in sight: ${JSON.stringify(help)}`);
      release();
      await viewer.page.waitForFunction(() => window.Module && Module.ctx, poll);
      const [painted, asking] = await viewer.page.evaluate(() => [
        performance.getEntriesByName('first-contentful-paint')[0].startTime,
        performance.getEntriesByType('resource').find((e) => e.name.endsWith('/isoview.js')).startTime]);
      // Firefox gives times to the millisecond: the two may fall into the same one.
      assert.ok(painted <= asking, `the page asked for the program at ${asking} ms, before its ` +
                                  `first paint at ${painted} ms`);

      // Tab moves the focus, and as every key does, it draws.
      await viewer.press('Tab');
      const named = await viewer.page.$('aria/Isosurface viewer[role="application"]');
      assert.ok(named, 'no element named "Isosurface viewer" with the role application');
      assert.equal(await named.evaluate((element) => [element.id, element === document.activeElement].join()),
                   'canvas,true');
      const focused = await viewer.picture(grow);
      assert.ok(ring(focused, grow, 6).some(([r, g, b]) => r !== 255 || g !== 255 || b !== 255),
                'the focused canvas looks as it does without the focus');
      await viewer.press(' ');
      await viewer.page.click('#canvas');
      await viewer.press('ArrowUp');
      assert.ok(!isWhite(await viewer.picture()), 'the keys drew nothing');
    } finally {
      server.close();
    }
  },

  async 'white-before-first-key'(session) {
    const viewer = await session.open();
    await viewer.page.mouse.move(400, 300);
    const picture = await viewer.picture();
    assert.equal(picture.width, 800);
    assert.equal(picture.height, 600);
    assert.ok(isWhite(picture), 'the canvas is not white before the first key');
    await viewer.press(' ');
    assert.ok(!isWhite(await viewer.picture()), 'the first key drew nothing');
  },

  // After each key sequence the page's picture is the native viewer's.
  async 'native-pictures'(session) {
    const viewer = await session.open();
    const failures = [];
    for (const sequence of sequences) {
      await viewer.press(sequence.key, sequence.count);
      againstNative(await viewer.picture(), sequence.name, failures);
    }
    assert.deepEqual(failures, []);
  },

  async 'up-then-down-exact'(session) {
    const viewer = await session.open();
    await viewer.press(' ');
    const first = await viewer.picture();
    await viewer.press('ArrowUp');
    assert.ok(!equal(first, await viewer.picture()), 'Up did not turn the view');
    await viewer.press('ArrowDown');
    assert.ok(equal(first, await viewer.picture()), 'Up then Down is not the first picture');
  },

  // Each keypad key turns as its main-block key does; with NumLock on the keypad's 8 is a key
  // that only draws again.
  async 'keypad-numlock-off'(session) {
    const turns = ['up', 'up', 'left', 'home', 'down', 'right', 'end', 'home'];
    const byKeypad = await session.open();
    // What the page saw: each key's DOM key and location, 3 for the keypad.
    await byKeypad.page.evaluate(() => {
      window.seen = [];
      window.addEventListener('keydown', (e) => window.seen.push(`${e.key}@${e.location}`));
    });
    await byKeypad.press(' ');
    const first = await byKeypad.picture();
    const pictures = [];
    for (const turn of turns) {
      await byKeypad.keyDown(keypad[turn]);
      pictures.push(await byKeypad.picture());
    }
    assert.ok(!equal(first, pictures[pictures.length - 1]), 'the keypad turned nothing');
    assert.deepEqual(await byKeypad.page.evaluate(() => window.seen),
                     [' @0', ...turns.map((turn) => `${keypad[turn].key}@3`)]);
    await byKeypad.keyDown({key: '8', code: 'Numpad8', keypad: true, keyCode: 0x68});
    assert.ok(equal(pictures[pictures.length - 1], await byKeypad.picture()),
              'keypad 8 with NumLock on turned');
    await byKeypad.close();

    const byArrows = await session.open();
    await byArrows.press(' ');
    for (const [i, turn] of turns.entries()) {
      await byArrows.press(mainBlock[turn]);
      assert.ok(equal(pictures[i], await byArrows.picture()), `keypad ${turn} is not ${mainBlock[turn]}`);
    }
  },

  // A held key sends repeated key-downs with no key-up between: every one turns.
  async 'held-key-repeats'(session) {
    const held = await session.open();
    await held.press(' ');
    await held.keyDown({key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 0x25, repeat: true}, 12);
    const heldPicture = await held.picture();
    await held.close();
    const pressed = await session.open();
    await pressed.press(' ');
    await pressed.press('ArrowLeft', 12);
    assert.ok(equal(heldPicture, await pressed.picture()), 'a held Left is not 12 presses');
  },

  // Resized before the first key or after it, the next key draws the whole picture into the
  // new size: at 400 x 300 the surface takes half the box it takes at 800 x 600.
  async 'resize-then-key'(session) {
    const full = await session.open();
    await full.press(' ');
    const fullBox = surfaceBox(await full.picture());
    await full.close();
    for (const when of ['before', 'after']) {
      const viewer = await session.open();
      if (when === 'after') await viewer.press(' ');
      await resizeTo(viewer, 400, 300);
      await viewer.press(' ');
      const picture = await viewer.picture();
      assert.equal(picture.width, 400);
      assert.equal(picture.height, 300);
      const box = surfaceBox(picture);
      for (const side of ['left', 'top', 'right', 'bottom']) {
        assert.ok(Math.abs(box[side] - fullBox[side] / 2) <= 2,
                  `resized ${when} the first key: the surface's ${side} is ${box[side]}, ` +
                  `not about ${fullBox[side] / 2}`);
      }
      await viewer.close();
    }
  },

  // A lost WebGL context: the page keeps it restorable and says under the canvas that the
  // picture is lost; a key meanwhile draws nothing. Once the browser restores the context, the
  // next key draws the picture as it was before the loss. The keys before the loss are more
  // than the emulation's ring of 64 vertex buffers a size, so that the next frame's buffer is
  // one made before the loss.
  async 'context-loss'(session) {
    const viewer = await session.open();
    for (const sequence of sequences.slice(0, 3)) await viewer.press(sequence.key, sequence.count);
    const before = await viewer.picture();
    // Firefox says so itself.
    viewer.expected.push('WebGL context was lost.');
    const line = () => viewer.page.evaluate(() => document.getElementById('status').textContent);
    await viewer.page.evaluate(() => {
      window.loss = Module.ctx.getExtension('WEBGL_lose_context');
      window.loss.loseContext();
    });
    await viewer.page.waitForFunction(() => Module.ctx.isContextLost() &&
                                            document.getElementById('status').textContent !== '', poll);
    assert.equal(await line(), 'The picture is lost until the browser restores it.');
    await viewer.page.keyboard.press('a');
    await viewer.page.waitForFunction(() => Module.isoviewQueue.length === 0, poll);
    assert.equal(await viewer.frames(), viewer.pressed, 'a key drew a frame on the lost context');
    await viewer.page.evaluate(() => window.loss.restoreContext());
    await viewer.page.waitForFunction(() => !Module.ctx.isContextLost() &&
                                            document.getElementById('status').textContent === '' &&
                                            Module.isoviewQueue.length === 0, poll);
    await viewer.press('a');
    assert.ok(equal(before, await viewer.picture()), 'the restored context draws another picture');
  },

  // The page's close hook ends the program with status 0; keys after it draw nothing, and the
  // page says in its one line that the viewer has ended.
  async 'close-hook'(session) {
    const viewer = await session.open();
    await viewer.press(' ');
    await viewer.page.evaluate(() => window.isoviewClose());
    await viewer.page.waitForFunction(() => window.isoviewStatus !== undefined, poll);
    assert.equal(await viewer.status(), 0);
    await viewer.page.keyboard.press('ArrowUp');
    assert.equal(await viewer.frames(), 1);
    assert.equal(await visibleText(viewer), 'The viewer has ended.');
  },

  // Without WebGL the program says so on the page, alone, and in the console, and ends with
  // status 1.
  async 'no-webgl'(session) {
    const viewer = await session.open({}, {webgl: false});
    // Firefox's own word for it comes too.
    viewer.expected.push(errorLine, 'Failed to create WebGL context: WebGL is currently disabled.');
    await viewer.page.waitForFunction(() => window.isoviewStatus !== undefined, poll);
    assert.equal(await viewer.status(), 1);
    assert.equal(await visibleText(viewer), errorLine);
    assert.ok(viewer.console.some(([type, text]) => type === 'error' && text === errorLine),
              `the console has ${JSON.stringify(viewer.console)}`);
    assert.ok(isWhite(await viewer.picture()), 'the canvas is not white');
  },

  // Opened from the disk, the page loads no program and says in its one line how to serve it.
  async 'from-file'(session) {
    const url = 'file://' + path.join(pageDir, 'index.html');
    const viewer = await session.load(url);
    assert.equal(await visibleText(viewer),
                 'This page must be served over http, not opened as a file: run bash ' +
                 'scripts/run-web.sh, or serve its folder with any web server.');
    assert.equal(await viewer.page.evaluate(() => document.querySelectorAll('script[src]').length), 0);
  },

  'ratio-1.5': (session) => pixelRatio(session, 1.5, 1.5),
  'ratio-2': (session) => pixelRatio(session, 1, 2),

  // The install is the page alone, and python's static server serves it as it is.
  async 'installed-folder'(session) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'isoview-page-'));
    let server;
    try {
      execFileSync(process.env.ISOVIEW_CMAKE || 'cmake', ['--install', build, '--prefix', folder],
                   {stdio: 'ignore'});
      assert.deepEqual(fs.readdirSync(folder).sort(), ['index.html', 'isoview.js', 'isoview.wasm']);
      server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory',
                                 folder, '0'], {stdio: ['ignore', 'pipe', 'ignore']});
      const address = await new Promise((resolve, reject) => {
        let said = '';
        server.stdout.on('data', (data) => {
          said += data;
          const port = /port (\d+)/.exec(said);
          if (port) resolve(`http://127.0.0.1:${port[1]}/`);
        });
        server.on('exit', (code) => reject(new Error(`python3 -m http.server ended with ${code}`)));
      });
      const viewer = await session.track(Viewer.open(await session.browser(), address));
      await viewer.press(' ');
      const failures = [];
      againstNative(await viewer.picture(), 'first-key', failures);
      assert.deepEqual(failures, []);
    } finally {
      if (server) server.kill();
      fs.rmSync(folder, {recursive: true, force: true});
    }
  },

  // 1,000 keys, every one drawn; the program's heap and the wasm memory stay as they were after
  // the first 100 and the JavaScript heap grows by less than 2 MiB.
  async 'thousand-keys'(session) {
    const viewer = await session.open();
    const cdp = await viewer.session();
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      const {metrics} = await cdp.send('Performance.getMetrics');
      return metrics.find((metric) => metric.name === 'JSHeapUsedSize').value;
    };
    await cdp.send('Performance.enable');
    const key = (name, keyCode) => ({key: name, code: name, keyCode});
    const keys = [key('ArrowUp', 0x26), key('ArrowLeft', 0x25), key('Home', 0x24),
                  key('ArrowDown', 0x28), {key: 'a', code: 'KeyA', keyCode: 0x41},
                  key('ArrowRight', 0x27), key('End', 0x23)];
    const sequence = Array.from({length: 1000}, (_, i) => keys[i % keys.length]);
    await viewer.press(' ');
    await viewer.keyDowns(sequence.slice(1, 100));
    const memory = () => viewer.page.evaluate(() => [Module.isoviewHeapTop, HEAP8.length]);
    const [memoryBefore, heapBefore] = [await memory(), await heap()];
    await viewer.keyDowns(sequence.slice(100));
    assert.equal(await viewer.frames(), 1000);
    const [memoryAfter, heapAfter] = [await memory(), await heap()];
    console.log(`thousand keys: program heap top ${memoryBefore[0]} -> ${memoryAfter[0]}, ` +
                `wasm memory ${memoryBefore[1]} -> ${memoryAfter[1]} bytes, ` +
                `JS heap ${heapBefore} -> ${heapAfter} bytes`);
    assert.deepEqual(memoryAfter, memoryBefore);
    assert.ok(heapAfter - heapBefore < 2 * 1024 * 1024, 'the JavaScript heap grew');
  },

  // The table of GL and GLU calls (gl_calls_test.cpp) on its page: every row passes.
  async 'gl-calls'(session) {
    const [server, address] = await serve(path.resolve(build, 'tests/web'));
    session.servers.push(server);
    const viewer = await session.load(address + 'gl_calls.html');
    await viewer.page.waitForFunction(() => window.isoviewStatus !== undefined, {...poll, timeout: 60000});
    // The rows read pixels back, which the GPU reports as a stall.
    viewer.expected.push(/GPU stall due to ReadPixels/);
    const lines = viewer.console.map(([, text]) => text);
    const rows = lines.filter((line) => /^(ok|FAIL) /.test(line));
    for (const row of rows) console.log(row);
    assert.equal(await viewer.status(), 0, lines.join('\n'));
    assert.ok(rows.length > 0 && rows.every((row) => row.startsWith('ok ')), lines.join('\n'));
  },
};

// One case's pages, in the engine's browser that every case shares or, where the case asks for
// other launch options, in a browser of its own; the page's files are served when first asked
// for. At its end the pages are left and closed, and their unexpected warnings and errors fail
// the case.
class Session {
  constructor(shared) {
    this.shared = shared;
    this.browsers = [];
    this.servers = [];
    this.viewers = [];
  }

  browser() { return this.shared(); }

  async address() {
    if (!this.served) {
      const [server, address] = await serve(pageDir);
      this.servers.push(server);
      this.served = address;
    }
    return this.served;
  }

  async open(options = {}, launchOptions) {
    let browser;
    if (launchOptions) {
      browser = await launch(engine, launchOptions);
      this.browsers.push(browser);
    } else {
      browser = await this.browser();
    }
    return this.track(Viewer.open(browser, await this.address(), options));
  }

  // A page at URL, loaded as far as its own document.
  async load(url, options) {
    return this.track(Viewer.load(await this.browser(), url, options));
  }

  async track(opening) {
    const viewer = await opening;
    this.viewers.push(viewer);
    return viewer;
  }

  async end() {
    try {
      for (const viewer of this.viewers) await viewer.close();
    } finally {
      await Promise.all(this.browsers.map((browser) => browser.close()));
      for (const server of this.servers) server.close();
    }
    const faults = this.viewers.flatMap((viewer) => viewer.faults());
    assert.deepEqual(faults, [], 'the pages wrote warnings or errors on their consoles');
  }
}

// Runs one case; resolves to its error, or nothing when it passed.
async function run(caseName, shared) {
  const session = new Session(shared);
  let failure;
  try {
    if (!(caseName in cases)) throw new Error(`no case ${caseName}`);
    await cases[caseName](session);
  } catch (error) {
    failure = error;
  }
  // A failed case's own error first; its pages' console faults otherwise.
  await session.end().catch((error) => { failure = failure || error; });
  return failure;
}

async function main() {
  const reasons = caseNames.map((name) => (cannot[engine] || {})[name]).filter(Boolean);
  if (reasons.length > 0) {
    // The line, then the reason, as scripts/test.sh lists skipped cases.
    console.log(`${engine} ${caseNames.join(', ')}: Skipped`);
    console.log(`${engine} cannot run it: ${reasons.join('; ')}`);
    process.exit(skipped);
  }
  let browser;
  const shared = () => {
    if (!browser) browser = launch(engine);
    return browser;
  };
  let failed = 0;
  try {
    for (const caseName of caseNames) {
      const failure = await run(caseName, shared);
      if (failure) {
        ++failed;
        console.error(`${engine} ${caseName}: ${failure.stack || failure}`);
      } else {
        console.log(`${engine} ${caseName}: passed`);
      }
    }
  } finally {
    if (browser) await (await browser).close();
  }
  if (failed > 0) process.exit(1);
}

main().catch((error) => {
  console.error(`${engine}: ${error.stack || error}`);
  process.exit(1);
});
