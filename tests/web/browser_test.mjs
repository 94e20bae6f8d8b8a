// The web build in a real headless Chromium at phone size with touch: the menu, a name typed on the
// keyboard, a match started and shifted by touch, the built-in player's matches beside the desktop build's, progress kept across a
// reload, a damaged save set aside, and a save carried between the desktop and the page.
//
//   node --test tests/web/     (scripts/test runs it after building build-web/ and build/)
// Settings: GF_CHROMIUM (default: chromium on PATH), GF_GEARFLING_BIN (default: build/gearfling),
// GF_NODE_MODULES (where playwright-core is installed; default: build-web/node/node_modules).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const webDir = path.join(root, 'build-web');
const shots = path.join(webDir, 'test-shots');
const modules = process.env.GF_NODE_MODULES || path.join(webDir, 'node', 'node_modules');
const { chromium } = createRequire(path.join(modules, 'noop.js'))('playwright-core');

function findChromium() {
  if (process.env.GF_CHROMIUM) return process.env.GF_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH (set GF_CHROMIUM)');
}

let server, base, browser, desktop;

// The desktop build's run of the same bot, for comparison.
function desktopRun(matches, seed) {
  const bin = process.env.GF_GEARFLING_BIN || path.join(root, 'build', 'gearfling');
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'gf-web-desktop-'));
  const out = execFileSync(bin, ['--headless', '--autoplay', '--matches', String(matches), '--seed', String(seed),
                                 '--data-dir', dataDir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const lines = out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  const save = fs.readFileSync(path.join(dataDir, 'dat.sm'));
  fs.rmSync(dataDir, { recursive: true, force: true });
  return { lines, save };
}

before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  desktop = desktopRun(3, 1);
  server = spawn('python3', [path.join(root, 'scripts', 'web_server.py'), '--root', webDir, '--host', '127.0.0.1',
                             '--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = /http:\/\/[^\s]+/.exec(text);
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error(`the server stopped (${code})`)));
  });
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-gpu-vsync',
           '--disable-frame-rate-limit'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

// A phone-sized page with touch, in a browser profile of its own (its own IndexedDB), closed after.
async function onPhone(body) {
  const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1,
                                             hasTouch: true, isMobile: true, acceptDownloads: true });
  try {
    const page = await context.newPage();
    page.log = [];
    page.on('console', (m) => page.log.push(m.text()));
    page.on('pageerror', (e) => page.log.push('page error: ' + e.message));
    await body(page);
  } finally {
    await context.close();
  }
}

// The level the menu shows after the desktop bot's matches.
function desktopLabel() {
  const last = desktop.lines[desktop.lines.length - 1];
  return `LEVEL ${last.outcome === 'win' ? last.level + 1 : last.level}`;
}

async function open(page, query = '') {
  await page.goto(base + query, { timeout: 60000 });
  await page.waitForFunction(() => window.Module && window.Module.gfFirstFrameMs, null, { timeout: 60000 });
}

const inspect = (page, name) =>
  page.evaluate((n) => JSON.parse(Module.ccall('gf_web_inspect', 'string', ['string'], [n])), name);

async function waitFor(page, what, check, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) {
      const shot = path.join(shots, 'failed-' + what.replace(/\W+/g, '-') + '.png');
      await page.screenshot({ path: shot }).catch(() => {});
      assert.fail(`${what} did not happen (${shot}); the page said:\n${page.log.slice(-20).join('\n')}`);
    }
    await page.waitForTimeout(100);
  }
}

async function tapAt(page, o) {
  const [x, y, w, h] = o.rect;
  await page.touchscreen.tap(x + w / 2, y + h / 2);
}

async function tapObject(page, name) {
  const o = await inspect(page, name);
  assert.ok(o.found && o.rect, `${name} is not on the screen`);
  await tapAt(page, o);
}

// Every write so far in IndexedDB.
const settled = (page) => page.evaluate(() => Module.gfStorageSettled());

// In the page: the page as hidden or shown (another tab, a locked phone), as the browser tells a page.
function visibility(hidden) {
  Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
  Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
  document.dispatchEvent(new Event('visibilitychange'));
}
// In the page: shows it again and resolves with what the game shows of an object once the next frame
// after frame f has run.
function showUntilFrameAfter(f, name) {
  visibility(false);
  return new Promise((resolve) => {
    const poll = () => {
      const o = JSON.parse(Module.ccall('gf_web_inspect', 'string', ['string'], [name]));
      if (o.frame > f) resolve(o); else requestAnimationFrame(poll);
    };
    requestAnimationFrame(poll);
  });
}

test('a name typed on the keyboard is kept; a touch on Play starts a match and touches shift gears', async () => {
  await onPhone(async (page) => {
    await open(page);
    const label = await waitFor(page, 'the level label', async () => (await inspect(page, 'LevelLabel')).text);
    assert.match(label, /^LEVEL 1$/);
    await page.screenshot({ path: path.join(shots, 'menu.png') });

    // The name field takes the keyboard through the page's text field, non-Latin letters and editing keys too.
    const name = async () => (await inspect(page, 'NameInput')).text;
    const typed = await name();
    await tapObject(page, 'NameInput');
    await page.waitForFunction(() => document.activeElement && document.activeElement.getAttribute('aria-label') === 'Name');
    for (let i = 0; i < typed.length; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.type('Zoë 7x');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await waitFor(page, 'the typed name', async () => (await name()) === 'Zoë 7');
    await settled(page);
    await open(page);
    assert.equal(await waitFor(page, 'the name after a reload', name), 'Zoë 7');

    await tapObject(page, 'PlayButton');
    await waitFor(page, 'the menu to go', async () => !(await inspect(page, 'MainMenu')).found);
    const gear = async () => Number((await inspect(page, 'Gear')).text || 0);
    // A fresh save's first match stops the rolling car at its tutorial, which shifts for a touch on its button.
    const training = await waitFor(page, 'the gear tutorial', async () => {
      const o = await inspect(page, 'Training1Button');
      return o.found && o.rect && o;
    }, 120000);
    assert.equal(await gear(), 1);
    assert.ok(parseFloat((await inspect(page, 'Speed')).text) > 0, 'the car stopped for the tutorial is not moving');
    await tapAt(page, training);
    await waitFor(page, 'the tutorial\'s shift', async () => (await inspect(page, 'Gear')).text !== '1');
    // A touch on the road shifts in the first frame after it. While the page is hidden the game runs no
    // frames, so the touch meets the game as it was left, and the needle cannot shift by itself first.
    await page.evaluate(`(() => { ${visibility}; visibility(true); })()`);
    const { text: before, frame } = await inspect(page, 'Gear');
    assert.ok(before !== 'MAX', 'the car is in its top gear already');
    await page.touchscreen.tap(270, 300);
    const { text: after } = await page.evaluate(`(() => { ${visibility}; return (${showUntilFrameAfter})(${frame}, 'Gear'); })()`);
    assert.equal(after, Number(before) === 3 ? 'MAX' : String(Number(before) + 1), 'the touch did not shift');
    await page.screenshot({ path: path.join(shots, 'driving.png') });
    assert.ok(!page.log.some((l) => /page error|\[error\]/.test(l)), page.log.join('\n'));
  });
});

test('the bot plays as on the desktop, and a reload continues where it left off', async () => {
  await onPhone(async (page) => {
    await open(page, '?autoplay=3&seed=1&fast=1');
    await page.waitForFunction(() => window.Module.gfGameEnded, null, { timeout: 240000 });
    const lines = page.log.filter((l) => l.startsWith('{"match"')).map((l) => JSON.parse(l));
    const pick = (l) => ({ match: l.match, level: l.level, sport: l.sport, bonus: l.bonus, outcome: l.outcome,
                           winner: l.winner, coins: l.coins });
    assert.deepEqual(lines.map(pick), desktop.lines.map(pick));
    // The same save file as the desktop's, byte for byte.
    const save = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/data/dat.sm'))));
    assert.ok(save.equals(desktop.save), 'the page saved other bytes than the desktop');
    await page.screenshot({ path: path.join(shots, 'after-autoplay.png') });

    await settled(page);
    await open(page);
    const label = await waitFor(page, 'the level label', async () => (await inspect(page, 'LevelLabel')).text);
    assert.equal(label, desktopLabel());
    await page.screenshot({ path: path.join(shots, 'reloaded.png') });
  });
});

test('a damaged save in the browser is set aside and the game starts afresh', async () => {
  await onPhone(async (page) => {
    await open(page);
    await page.evaluate(() => {
      Module.FS.writeFile('/data/dat.sm', 'this is not a save');
      Module.gfSyncStorage();
    });
    await settled(page);
    await open(page);
    assert.equal(await waitFor(page, 'the level label', async () => (await inspect(page, 'LevelLabel')).text), 'LEVEL 1');
    assert.ok(page.log.some((l) => /dat\.sm cannot be read/.test(l)), page.log.join('\n'));
    await settled(page);
    // Kept in the browser's storage, not just in the page's memory.
    await open(page);
    const files = await page.evaluate(() => Module.FS.readdir('/data'));
    assert.ok(files.includes('dat.sm.damaged'), files.join(' '));
    const kept = await page.evaluate(() => Module.FS.readFile('/data/dat.sm.damaged', { encoding: 'utf8' }));
    assert.equal(kept, 'this is not a save');
  });
});

test('a desktop save imported into the page loads its progress, and exports as the same bytes', async () => {
  await onPhone(async (page) => {
    await open(page);
    const file = path.join(shots, 'desktop-dat.sm');
    fs.writeFileSync(file, desktop.save);
    await page.click('#save-toggle');
    await Promise.all([page.waitForEvent('load'), page.setInputFiles('#save-file', file)]);
    await page.waitForFunction(() => window.Module && window.Module.gfFirstFrameMs, null, { timeout: 60000 });
    const label = await waitFor(page, 'the level label', async () => (await inspect(page, 'LevelLabel')).text);
    assert.equal(label, desktopLabel());

    await page.click('#save-toggle');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-export')]);
    const exported = fs.readFileSync(await download.path());
    assert.ok(exported.equals(desktop.save), 'the exported save differs from the imported one');
  });
});
