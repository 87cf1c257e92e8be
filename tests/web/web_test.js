// The page's tests, one ctest test a case: node web_test.js CASE PAGE_DIR [NATIVE_DIR].
// PAGE_DIR holds index.html, isoview.js and isoview.wasm; NATIVE_DIR the native viewer's
// pictures of the same key sequences (native-shots.sh).
'use strict';

const assert = require('assert/strict');
const path = require('path');
const {serve, launch, Viewer, readPpm, compare, equal} = require('./page');

const [caseName, pageDir, nativeDir] = process.argv.slice(2);

function isWhite(picture) {
  return picture.data.every((value) => value === 255);
}

// The key sequences of the native pictures: each one after the one before it.
const sequences = [
  {name: 'first-key', key: 'Space', count: 1, off: ['ArrowUp', 1]},
  {name: '40-up', key: 'ArrowUp', count: 40, off: ['ArrowDown', 1]},
  {name: '30-left', key: 'ArrowLeft', count: 30, off: ['ArrowRight', 1]},
  {name: '20-home', key: 'Home', count: 20, off: ['End', 1]},
];

// Against the native viewer: the page's picture after the sequence up to NAME, and the same
// comparison failing for the page's picture one degree off.
async function matchesNative(viewer, name) {
  for (const sequence of sequences) {
    await viewer.press(sequence.key, sequence.count);
    if (sequence.name !== name) continue;
    const native = readPpm(path.join(nativeDir, `${name}.ppm`));
    const web = await viewer.picture();
    const result = compare(web, native);
    console.log(`${name}: web against native: ${result.why}`);
    const off = compare(web, readPpm(path.join(nativeDir, `${name}.off.ppm`)));
    console.log(`${name}: web against native one degree off: ${off.why}`);
    assert.ok(result.same, `the page's picture is not the native one: ${result.why}`);
    assert.ok(!off.same, `one degree off passes for the same picture: ${off.why}`);
    return;
  }
  throw new Error(`no sequence ${name}`);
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

async function resizeTo(viewer, width, height) {
  await viewer.page.evaluate(([w, h]) => {
    Module.canvas.style.width = `${w}px`;
    Module.canvas.style.height = `${h}px`;
  }, [width, height]);
  await viewer.page.waitForFunction(([w, h]) => Module.canvas.width === w &&
                                    Module.canvas.height === h && Module.isoviewQueue.length === 0,
                                    [width, height]);
}

const cases = {
  'gl-calls': glCalls,

  async 'white-before-first-key'(browser, address) {
    const viewer = await Viewer.open(browser, address);
    await viewer.page.mouse.move(400, 300);
    const picture = await viewer.picture();
    assert.equal(picture.width, 800);
    assert.equal(picture.height, 600);
    assert.ok(isWhite(picture), 'the canvas is not white before the first key');
    await viewer.press('Space');
    assert.ok(!isWhite(await viewer.picture()), 'the first key drew nothing');
  },

  'native-first-key': (browser, address) => open(browser, address, matchesNative, 'first-key'),
  'native-40-up': (browser, address) => open(browser, address, matchesNative, '40-up'),
  'native-30-left': (browser, address) => open(browser, address, matchesNative, '30-left'),
  'native-20-home': (browser, address) => open(browser, address, matchesNative, '20-home'),

  async 'up-then-down-exact'(browser, address) {
    const viewer = await Viewer.open(browser, address);
    await viewer.press('Space');
    const first = await viewer.picture();
    await viewer.press('ArrowUp');
    assert.ok(!equal(first, await viewer.picture()), 'Up did not turn the view');
    await viewer.press('ArrowDown');
    assert.ok(equal(first, await viewer.picture()), 'Up then Down is not the first picture');
  },

  // Each keypad key turns as its main-block key does; with NumLock on the keypad's 8 is a key
  // that only draws again.
  async 'keypad-numlock-off'(browser, address) {
    const turns = ['up', 'up', 'left', 'home', 'down', 'right', 'end', 'home'];
    const byKeypad = await Viewer.open(browser, address);
    const byArrows = await Viewer.open(browser, address);
    // What the page saw: each key's DOM key and location, 3 for the keypad.
    await byKeypad.page.evaluate(() => {
      window.seen = [];
      window.addEventListener('keydown', (e) => window.seen.push(`${e.key}@${e.location}`));
    });
    await byKeypad.press('Space');
    await byArrows.press('Space');
    const first = await byKeypad.picture();
    for (const turn of turns) {
      await byKeypad.keyDown(keypad[turn]);
      await byArrows.press(mainBlock[turn]);
      const [a, b] = [await byKeypad.picture(), await byArrows.picture()];
      assert.ok(equal(a, b), `keypad ${turn} is not ${mainBlock[turn]}`);
    }
    assert.ok(!equal(first, await byKeypad.picture()), 'the keypad turned nothing');
    assert.deepEqual(await byKeypad.page.evaluate(() => window.seen),
                     [' @0', ...turns.map((turn) => `${keypad[turn].key}@3`)]);
    const before = await byKeypad.picture();
    await byKeypad.keyDown({key: '8', code: 'Numpad8', keypad: true, keyCode: 0x68});
    assert.ok(equal(before, await byKeypad.picture()), 'keypad 8 with NumLock on turned');
  },

  // A held key sends repeated key-downs with no key-up between: every one turns.
  async 'held-key-repeats'(browser, address) {
    const held = await Viewer.open(browser, address);
    const pressed = await Viewer.open(browser, address);
    await held.press('Space');
    await pressed.press('Space');
    await held.keyDown({key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 0x25, repeat: true}, 12);
    await pressed.press('ArrowLeft', 12);
    assert.ok(equal(await held.picture(), await pressed.picture()),
              'a held Left is not 12 presses');
  },

  // Resized before the first key or after it, the next key draws the whole picture into the
  // new size: at 400 x 300 the surface takes half the box it takes at 800 x 600.
  async 'resize-then-key'(browser, address) {
    const full = await Viewer.open(browser, address);
    await full.press('Space');
    const fullBox = surfaceBox(await full.picture());
    for (const when of ['before', 'after']) {
      const viewer = await Viewer.open(browser, address);
      if (when === 'after') await viewer.press('Space');
      await resizeTo(viewer, 400, 300);
      await viewer.press('Space');
      const picture = await viewer.picture();
      assert.equal(picture.width, 400);
      assert.equal(picture.height, 300);
      const box = surfaceBox(picture);
      for (const side of ['left', 'top', 'right', 'bottom']) {
        assert.ok(Math.abs(box[side] - fullBox[side] / 2) <= 2,
                  `resized ${when} the first key: the surface's ${side} is ${box[side]}, ` +
                  `not about ${fullBox[side] / 2}`);
      }
    }
  },

  // The page's close hook ends the program with status 0; keys after it draw nothing.
  async 'close-hook'(browser, address) {
    const viewer = await Viewer.open(browser, address);
    await viewer.press('Space');
    await viewer.page.evaluate(() => window.isoviewClose());
    await viewer.page.waitForFunction(() => window.isoviewStatus !== undefined);
    assert.equal(await viewer.status(), 0);
    await viewer.page.keyboard.press('ArrowUp');
    assert.equal(await viewer.frames(), 1);
    // Nothing under the canvas, no error in the page.
    assert.equal(await viewer.page.evaluate(() => document.getElementById('console').textContent), '');
    const errors = viewer.console.filter(([type]) => type === 'error' || type === 'pageerror');
    assert.deepEqual(errors, []);
  },

  // 1,000 keys, every one drawn; the program's heap and the wasm memory stay as they were after
  // the first 100 and the JavaScript heap grows by less than 2 MiB.
  async 'thousand-keys'(browser, address) {
    const viewer = await Viewer.open(browser, address);
    const session = await viewer.session();
    const heap = async () => {
      await session.send('HeapProfiler.collectGarbage');
      const {metrics} = await session.send('Performance.getMetrics');
      return metrics.find((metric) => metric.name === 'JSHeapUsedSize').value;
    };
    await session.send('Performance.enable');
    const key = (name, keyCode) => ({key: name, code: name, keyCode});
    const keys = [key('ArrowUp', 0x26), key('ArrowLeft', 0x25), key('Home', 0x24),
                  key('ArrowDown', 0x28), {key: 'a', code: 'KeyA', keyCode: 0x41},
                  key('ArrowRight', 0x27), key('End', 0x23)];
    const sequence = Array.from({length: 1000}, (_, i) => keys[i % keys.length]);
    await viewer.press('Space');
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
};

// Without WebGL the program says so on the page and in the console and ends with status 1.
async function noWebgl(address) {
  const browser = await launch(['--disable-webgl', '--disable-3d-apis']);
  try {
    const viewer = await Viewer.open(browser, address);
    await viewer.page.waitForFunction(() => window.isoviewStatus !== undefined);
    const line = 'Error in initing Drovik :: Pellum OpenGL!';
    assert.equal(await viewer.status(), 1);
    const shown = await viewer.page.evaluate(() => document.getElementById('console').textContent);
    assert.equal(shown, `${line}\n`);
    assert.ok(viewer.console.some(([type, text]) => type === 'error' && text === line),
              `the console has ${JSON.stringify(viewer.console)}`);
    assert.ok(isWhite(await viewer.picture()), 'the canvas is not white');
  } finally {
    await browser.close();
  }
}

// The table of GL and GLU calls (gl_calls_test.cpp) on its page: every row passes.
async function glCalls(browser, address) {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(`pageerror ${error}`));
  await page.goto(address + 'gl_calls.html');
  await page.waitForFunction(() => window.isoviewStatus !== undefined, null, {timeout: 60000});
  const rows = lines.filter((line) => /^(ok|FAIL) /.test(line));
  for (const row of rows) console.log(row);
  assert.equal(await page.evaluate(() => window.isoviewStatus), 0, lines.join('\n'));
  assert.ok(rows.length > 0 && rows.every((row) => row.startsWith('ok ')), lines.join('\n'));
}

async function open(browser, address, test, ...args) {
  const viewer = await Viewer.open(browser, address);
  await test(viewer, ...args);
}

async function main() {
  const [server, address] = await serve(path.resolve(pageDir));
  try {
    if (caseName === 'no-webgl') return await noWebgl(address);
    if (!(caseName in cases)) throw new Error(`no case ${caseName}`);
    const browser = await launch();
    try {
      await cases[caseName](browser, address);
    } finally {
      await browser.close();
    }
  } finally {
    server.close();
  }
}

main().then(() => console.log(`${caseName}: passed`), (error) => {
  console.error(`${caseName}: ${error.stack || error}`);
  process.exit(1);
});
