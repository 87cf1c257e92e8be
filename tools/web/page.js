// The page in a browser, for scripts/run-web.sh, the page's tests and its benchmark: a server on
// 127.0.0.1 for the build's files, Debian's Chromium or Firefox ESR from PATH through
// puppeteer-core (which downloads nothing; Chromium over the DevTools protocol, Firefox over
// WebDriver BiDi), keys and the canvas's pictures.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const readline = require('readline');
const {execFileSync} = require('child_process');
const puppeteer = require('puppeteer-core');
const {PNG} = require('pngjs');

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};

// Serves the files of ROOT on a free 127.0.0.1 port; resolves to [server, its address]. A file
// named in HELD is answered once the promise that its function returns, called at the request,
// resolves.
function serve(root, held = {}) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(request.url.split('?')[0]);
    const name = path.join(root, path.normalize(url));
    const hold = held[path.basename(name)];
    Promise.resolve(hold && hold()).then(() => fs.readFile(name, (error, body) => {
      if (error || !name.startsWith(root)) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(name)] || 'text/plain'});
      response.end(body);
    }));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve([server, `http://127.0.0.1:${server.address().port}/`])));
}

function which(command) {
  return execFileSync('sh', ['-c', `command -v ${command}`], {encoding: 'utf8'}).trim();
}

// Firefox's own traffic, which the profile puppeteer writes mostly turns off already: the rest
// goes to a closed port of 127.0.0.1 (the page's own server, on 127.0.0.1, is never proxied).
// A release build takes another remote-settings server only with MOZ_REMOTE_SETTINGS_DEVTOOLS.
const firefoxPrefs = {
  'services.settings.server': 'http://127.0.0.1:9/v1',
  'network.proxy.type': 1,
  'network.proxy.http': '127.0.0.1',
  'network.proxy.http_port': 9,
  'network.proxy.ssl': '127.0.0.1',
  'network.proxy.ssl_port': 9,
  'network.proxy.socks_remote_dns': true,
  'network.dns.disablePrefetch': true,
  'network.prefetch-next': false,
  'network.trr.mode': 5,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'browser.safebrowsing.update.enabled': false,
  'extensions.blocklist.enabled': false,
  'toolkit.telemetry.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
};

// The two engines. Chromium runs headless with software WebGL (SwiftShader), every host name
// but 127.0.0.1 unresolvable and no background traffic of its own; Firefox has WebGL only with
// a display, so it runs on the test's Xvfb, where Mesa draws.
const engines = {
  chromium: (webgl) => puppeteer.launch({
    browser: 'chrome',
    executablePath: which('chromium'),
    headless: true,
    pipe: true,
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
           '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
           '--disable-background-networking', '--disable-component-update', '--no-first-run',
           ...(webgl ? [] : ['--disable-webgl', '--disable-3d-apis'])],
  }),
  firefox: (webgl) => puppeteer.launch({
    browser: 'firefox',
    executablePath: which('firefox-esr'),
    headless: false,
    env: {...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1'},
    extraPrefsFirefox: {...firefoxPrefs, 'webgl.disabled': !webgl},
  }),
};

// Resolves to the browser, which knows its engine's name and keeps the warnings and errors of
// its pages that its driver protocol does not report: Firefox writes its pages' WebGL warnings
// to its standard error alone, its own scripts' (resource:, chrome:) beside them.
async function launch(engine, {webgl = true} = {}) {
  if (!(engine in engines)) throw new Error(`no engine ${engine}`);
  const browser = await engines[engine](webgl);
  browser.engine = engine;
  browser.pageLines = [];
  readline.createInterface({input: browser.process().stderr}).on('line', (line) => {
    const report = /^JavaScript (warning|error): (.*?), line \d+: (.*)$/.exec(line);
    if (report && !/^(resource|chrome):/.test(report[2]))
      browser.pageLines.push([report[1] === 'warning' ? 'warn' : 'error', report[3]]);
  });
  return browser;
}

const patience = 30000;
const poll = {polling: 20, timeout: patience};

// What a page writes to its console that is a fault: any warning or error.
const faults = new Set(['warn', 'error', 'assert', 'pageerror']);

// The viewer's page, opened and waiting for its first key. The page's console lines are kept.
class Viewer {
  // RATIO is the device pixel ratio; the viewport is in CSS pixels.
  static async open(browser, address, {ratio = 1, width = 1000, height = 800, file = 'index.html'} = {}) {
    const viewer = await Viewer.load(browser, address + file, {ratio, width, height});
    await viewer.page.waitForFunction(() => window.isoviewStatus !== undefined ||
                                            (window.Module && window.Module.isoviewQueue &&
                                             window.Module.ctx), poll);
    return viewer;
  }

  // The page at URL, loaded as far as its own document: the program may still be on its way.
  static async load(browser, url, {ratio = 1, width = 1000, height = 800} = {}) {
    const page = await browser.newPage();
    const viewer = new Viewer(page, browser);
    page.on('console', (message) => viewer.console.push([message.type(), message.text()]));
    page.on('pageerror', (error) => viewer.console.push(['pageerror', String(error)]));
    await page.setViewport({width, height, deviceScaleFactor: ratio});
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    return viewer;
  }

  constructor(page, browser) {
    this.page = page;
    this.browser = browser;
    this.engine = browser.engine;
    this.linesBefore = browser.pageLines.length;
    this.console = [];
    this.expected = [];
    this.pressed = 0;
  }

  frames() { return this.page.evaluate(() => Module.isoviewFrames); }

  // Presses KEY (a key name of puppeteer's: ' ', 'ArrowUp', 'Home'...) COUNT times and waits
  // until every press is drawn.
  press(key, count = 1) { return this.pressAll(Array(count).fill(key)); }

  async pressAll(keys) {
    for (const key of keys) await this.page.keyboard.press(key);
    await this.drawn(keys.length);
  }

  // Sends raw key-down events, as a keyboard would: {key, code, keypad, keyCode, repeat}; a
  // repeated key has no key-up between its downs.
  keyDown(event, count = 1) { return this.keyDowns(Array(count).fill(event)); }

  async keyDowns(events) {
    if (this.engine === 'firefox') await this.keyDownsBidi(events);
    else await this.keyDownsCdp(events);
    await this.drawn(events.length);
  }

  // Chromium: the DevTools protocol's key events, all sent before any is waited for.
  async keyDownsCdp(events) {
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
  }

  // Firefox: WebDriver's key values, which name the keypad's keys apart from the main block's.
  async keyDownsBidi(events) {
    for (const event of events) {
      const value = event.keypad ? keypadValue(event.key) : event.key;
      await this.page.keyboard.down(value);
      if (!event.repeat) await this.page.keyboard.up(value);
    }
  }

  async session() {
    if (!this.cdp) this.cdp = await this.page.createCDPSession();
    return this.cdp;
  }

  async drawn(count) {
    this.pressed += count;
    const expected = this.pressed;
    await this.page.waitForFunction((n) => Module.isoviewFrames >= n, poll, expected);
    const frames = await this.frames();
    if (frames !== expected) throw new Error(`${frames} frames after ${expected} keys`);
  }

  // The canvas's own pixels as the screen shows them, frame left out, one per device pixel:
  // {width, height, data} with four bytes a pixel.
  async picture(grow = 0) {
    // Two animation frames: the browser has put the program's last frame on the screen, which
    // Firefox's screenshot otherwise can miss.
    await this.page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    }));
    const box = await this.page.evaluate((grow) => {
      const canvas = document.getElementById('canvas');
      const r = canvas.getBoundingClientRect();
      return {x: r.x + canvas.clientLeft - grow, y: r.y + canvas.clientTop - grow,
              width: canvas.clientWidth + 2 * grow, height: canvas.clientHeight + 2 * grow};
    }, grow);
    return PNG.sync.read(await this.page.screenshot({clip: box}));
  }

  status() { return this.page.evaluate(() => window.isoviewStatus); }

  // The console's warnings and errors that the case did not expect (texts or patterns), and
  // those the browser reported of its pages since this one opened.
  faults() {
    const expected = (text) => this.expected.some((e) => (e instanceof RegExp ? e.test(text) : e === text));
    const lines = [...this.console, ...this.browser.pageLines.slice(this.linesBefore)];
    return lines.filter(([type, text]) => faults.has(type) && !expected(text));
  }

  // Leaves the page as a person does, which ends its program, then closes it. (Firefox stops
  // the page's pagehide handler with a warning when its driver closes a page still there.)
  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.page.goto('about:blank');
    await this.page.close();
  }
}

// WebDriver's values for the keypad's keys: the digits (NumLock on) and the moves (NumLock off).
function keypadValue(key) {
  if (key.length === 1 && key >= '0' && key <= '9') return String.fromCharCode(0xE01A + Number(key));
  const moves = {PageUp: 0xE054, PageDown: 0xE055, End: 0xE056, Home: 0xE057, ArrowLeft: 0xE058,
                 ArrowUp: 0xE059, ArrowRight: 0xE05A, ArrowDown: 0xE05B, Insert: 0xE05C,
                 Delete: 0xE05D};
  if (!(key in moves)) throw new Error(`no keypad key ${key}`);
  return String.fromCharCode(moves[key]);
}

module.exports = {serve, launch, Viewer, patience, poll, engines: Object.keys(engines)};
