// The page's key to frame and held-key frame rate, for scripts/bench.sh:
// node web_bench.js PAGE_DIR. Times are taken in the page: from the key event's time stamp to
// the program's buffer swap for it, and to the next animation frame after that swap (the
// browser has then drawn it).
'use strict';

const {serve, launch, Viewer} = require('../tools/web/page');

const turns = 100;
const held = 200;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const [server, address] = await serve(require('path').resolve(process.argv[2]));
  const browser = await launch('chromium');
  try {
    const viewer = await Viewer.open(browser, address);
    // Every swap's time, and the time of the animation frame after it.
    await viewer.page.evaluate(() => {
      window.keys = [];
      window.swaps = [];
      window.shown = [];
      window.addEventListener('keydown', (event) => window.keys.push(event.timeStamp));
      let frames = 0;
      Object.defineProperty(Module, 'isoviewFrames', {
        get: () => frames,
        set: (value) => {
          frames = value;
          window.swaps.push(performance.now());
          requestAnimationFrame(() => window.shown.push(performance.now()));
        },
      });
    });
    await viewer.press(' ');
    const up = {key: 'ArrowUp', code: 'ArrowUp', keyCode: 0x26};
    // One key at a time, each waited for.
    for (let i = 0; i < turns; ++i) {
      await viewer.keyDown(up);
      await viewer.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    }
    const times = await viewer.page.evaluate(() => ({keys: window.keys, swaps: window.swaps,
                                                     shown: window.shown}));
    const toSwap = [];
    const toShown = [];
    for (let i = 1; i <= turns; ++i) {
      toSwap.push(times.swaps[i] - times.keys[i]);
      toShown.push(times.shown[i] - times.keys[i]);
    }
    // A held key: repeats as fast as the page takes them.
    const start = await viewer.page.evaluate(() => performance.now());
    await viewer.keyDown({...up, repeat: true}, held);
    const end = await viewer.page.evaluate(() => window.swaps[window.swaps.length - 1]);
    console.log(`page key to frame (median of ${turns}): ${median(toSwap).toFixed(1)} ms to ` +
                `the swap, ${median(toShown).toFixed(1)} ms to the next animation frame`);
    console.log(`page held key: ${(held / ((end - start) / 1000)).toFixed(1)} frames per second`);
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`web_bench.js: ${error.stack || error}`);
  process.exit(1);
});
