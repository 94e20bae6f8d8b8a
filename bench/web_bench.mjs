// The web build's figures beside the desktop build's, on this machine: the download (gzip) of
// everything the page loads, the time from navigation to the first menu frame, and a match's frame
// times in headless Chromium (software WebGL: SwiftShader) and in the desktop window under Xvfb
// (software OpenGL: llvmpipe). Prints one JSON object.
//
//   scripts/web && scripts/play --help >/dev/null && xvfb-run -a node bench/web_bench.mjs [--loads N]
// Settings as the browser test's (GF_CHROMIUM, GF_GEARFLING_BIN, GF_NODE_MODULES).
import { spawn, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const webDir = path.join(root, 'build-web');
const modules = process.env.GF_NODE_MODULES || path.join(webDir, 'node', 'node_modules');
const { chromium } = createRequire(path.join(modules, 'noop.js'))('playwright-core');
const bin = process.env.GF_GEARFLING_BIN || path.join(root, 'build', 'gearfling');
const loads = Number(process.argv[process.argv.indexOf('--loads') + 1]) || 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const chromiumPath = process.env.GF_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
               '--disable-component-update', '--disable-sync', '--no-first-run'];

function gzipSize(file) { return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length; }

async function serve() {
  const server = spawn('python3', [path.join(root, 'scripts', 'web_server.py'), '--root', webDir, '--port', '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const base = await new Promise((resolve) => {
    let text = '';
    server.stdout.on('data', (d) => { text += d; const m = /http:\/\/\S+/.exec(text); if (m) resolve(m[0]); });
  });
  return { server, base };
}

async function web(base) {
  const out = {};
  // What a first visit transfers, as the browser saw it (the server sends the gzip copies).
  {
    const browser = await chromium.launch({ executablePath: chromiumPath, args: flags });
    const page = await (await browser.newContext({ viewport: { width: 540, height: 960 } })).newPage();
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    let bytes = 0;
    cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
    await page.goto(base);
    await page.waitForFunction(() => window.Module && window.Module.gfFirstFrameMs, null, { timeout: 60000 });
    out.download_gzip_bytes = bytes;
    await browser.close();
  }
  // Navigation to the first menu frame: a fresh browser each time (no cached code, no warm GPU process).
  const firsts = [];
  for (let i = 0; i < loads; ++i) {
    const browser = await chromium.launch({ executablePath: chromiumPath, args: flags });
    const page = await (await browser.newContext({ viewport: { width: 540, height: 960 } })).newPage();
    await page.goto(base);
    await page.waitForFunction(() => window.Module && window.Module.gfFirstFrameMs, null, { timeout: 60000 });
    firsts.push(await page.evaluate(() => window.Module.gfFirstFrameMs));
    await browser.close();
  }
  out.first_frame_ms = Math.round(median(firsts));
  // A match's frames, back to back (the page's and the browser's frame-rate caps lifted).
  {
    const browser = await chromium.launch({ executablePath: chromiumPath,
                                            args: [...flags, '--disable-gpu-vsync', '--disable-frame-rate-limit'] });
    const page = await (await browser.newContext({ viewport: { width: 540, height: 960 } })).newPage();
    let stats = null;
    page.on('console', (m) => { if (m.text().startsWith('{"frame_stats"')) stats = JSON.parse(m.text()).frame_stats; });
    await page.goto(base + '?autoplay=1&seed=1&stats=1');
    await page.waitForFunction(() => window.Module && window.Module.gfGameEnded, null, { timeout: 600000 });
    out.match_frame = stats && stats.fps60;
    await browser.close();
  }
  return out;
}

function desktop() {
  const out = {};
  const fonts = '/usr/share/fonts/truetype/dejavu';
  let gz = gzipSize(bin) + gzipSize(path.join(fonts, 'DejaVuSans.ttf')) + gzipSize(path.join(fonts, 'DejaVuSans-Bold.ttf'));
  for (const f of fs.readdirSync(path.join(root, 'assets'), { recursive: true })) {
    const p = path.join(root, 'assets', f);
    if (fs.statSync(p).isFile()) gz += gzipSize(p);
  }
  out.download_gzip_bytes = gz;
  // Under the display this runs on (xvfb-run -a node bench/web_bench.mjs), else a virtual one each time.
  const xvfb = (args) => execFileSync(process.env.DISPLAY ? bin : 'xvfb-run',
                                      process.env.DISPLAY ? args : ['-a', '-s', '-screen 0 1280x1024x24', bin, ...args],
                                      { encoding: 'utf8', env: { ...process.env, LIBGL_ALWAYS_SOFTWARE: '1' },
                                        stdio: ['ignore', 'pipe', 'ignore'] });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'gf-bench-'));
  // Process start to the first frame written out (the window's first frame at game time 0).
  const firsts = [];
  for (let i = 0; i < loads; ++i) {
    const t = process.hrtime.bigint();
    xvfb(['--data-dir', dir, '--screenshot', path.join(dir, 'first.png'), '--at', '0']);
    firsts.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  out.first_frame_ms = Math.round(median(firsts));
  if (!process.env.DISPLAY) out.first_frame_note = 'includes starting Xvfb for each run';
  const stats = xvfb(['--data-dir', path.join(dir, 'match'), '--autoplay', '--matches', '1', '--seed', '1', '--frame-stats'])
    .split('\n').find((l) => l.startsWith('{"frame_stats"'));
  out.match_frame = stats && JSON.parse(stats).frame_stats.fps60;
  fs.rmSync(dir, { recursive: true, force: true });
  return out;
}

const { server, base } = await serve();
try {
  const result = { web: await web(base), desktop: desktop() };
  const w = result.web.match_frame, d = result.desktop.match_frame;
  if (w && d) result.web_over_desktop_mean_frame = Number((w.mean_ms / d.mean_ms).toFixed(2));
  console.log(JSON.stringify(result, null, 2));
} finally {
  server.kill();
}
