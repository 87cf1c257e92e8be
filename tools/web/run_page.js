// Serves the page for scripts/run-web.sh: node run_page.js DIR [PNG]. Prints the address and
// serves until stopped; given PNG, it instead opens the page in headless Chromium, presses a key
// and a few turns, saves the canvas there, prints its path and ends.
'use strict';

const fs = require('fs');
const path = require('path');
const {PNG} = require('pngjs');
const {serve, launch, Viewer} = require('./page');

async function main() {
  const [dir, png] = process.argv.slice(2);
  const [server, address] = await serve(path.resolve(dir));
  console.log(`Serving the viewer at ${address}index.html`);
  if (!png) return;
  try {
    const browser = await launch('chromium');
    try {
      const viewer = await Viewer.open(browser, address);
      // Any key builds the scene; then turns about x, z and y, one degree a press.
      await viewer.press(' ');
      await viewer.press('ArrowUp', 40);
      await viewer.press('ArrowLeft', 30);
      await viewer.press('Home', 20);
      fs.writeFileSync(png, PNG.sync.write(await viewer.picture()));
      console.log(`Screenshot: ${png}`);
    } finally {
      await browser.close();
    }
  } finally {
    server.close();
  }
}

main().catch((error) => {
  console.error(`run_page.js: ${error.stack || error}`);
  process.exit(1);
});
