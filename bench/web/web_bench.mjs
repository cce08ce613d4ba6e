// The web build's figures beside the native window's, on this machine: the download (wasm, js, data;
// raw and gzip-compressed as the page server sends them), page load to the first frame, and frames per
// second at 1280x720 on level 11, the busiest, in headless chromium (SwiftShader's WebGL2) and in the
// native window (Mesa's llvmpipe, offscreen). Both clocks are paced to 60 frames a second, so the work a
// frame takes is given too. Usage: node bench/web/web_bench.mjs [WEB_BUILD] [NATIVE_RAILHOP]
// (defaults: build-web/ and build/app/railhop). Pin it with taskset; the figures say how many cores.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { cpus, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { startServer } from '../../platform/web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const site = join(resolve(process.argv[2] || join(root, 'build-web')), 'game/web');
const native = resolve(process.argv[3] || join(root, 'build/app/railhop'));
const puppeteer = createRequire(join(root, 'tests/web/package.json'))('puppeteer-core');
const cores = execFileSync('nproc', { encoding: 'utf8' }).trim();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

console.log(`# web build figures: ${cores} cores (nproc; ${cpus()[0].model}), chromium ${execFileSync('/usr/bin/chromium', ['--version'], { encoding: 'utf8' }).trim()}`);
console.log('\n| file | bytes | gzip -6 |\n|---|---:|---:|');
let raw = 0, packed = 0;
for (const f of readdirSync(site).sort()) {
  const data = readFileSync(join(site, f));
  const z = gzipSync(data, { level: 6 }).length;
  raw += data.length; packed += z;
  console.log(`| ${f} | ${data.length} | ${z} |`);
}
console.log(`| all | ${raw} | ${packed} |`);

const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, protocolTimeout: 900000,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
const { server, url } = await startServer(site, 0);
async function settle(page, key, seconds) {
  await page.waitForFunction((k) => window.railhop && (window.railhop[k] || window.railhop.error), { timeout: seconds * 1000 }, key);
}
try {
  const loads = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(`${url}/railhop.html`, { waitUntil: 'load' });
    await settle(page, 'firstFrameAt', 120);
    loads.push(await page.evaluate(() => window.railhop.firstFrameAt));
    await context.close();
  }
  console.log(`\npage load to first frame (splash), served from loopback: median ${median(loads).toFixed(0)} ms of ${loads.map((x) => x.toFixed(0)).join(', ')}`);

  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  await page.goto(`${url}/railhop.html?headless=1&script=web-bench-level`, { waitUntil: 'load' });
  await settle(page, 'done', 120);
  await page.goto(`${url}/railhop.html?scene=GamePlay`, { waitUntil: 'load' });
  await settle(page, 'firstFrameAt', 120);
  await new Promise((r) => setTimeout(r, 3000));
  const a = await page.evaluate(() => ({ t: performance.now(), f: window.railhop.frames, w: window.railhop.workMs }));
  await new Promise((r) => setTimeout(r, 10000));
  const b = await page.evaluate(() => ({ t: performance.now(), f: window.railhop.frames, w: window.railhop.workMs }));
  const fps = (b.f - a.f) / ((b.t - a.t) / 1000);
  console.log(`web, headless chromium, level 11 at 1280x720: ${fps.toFixed(1)} fps, ${((b.w - a.w) / (b.f - a.f)).toFixed(1)} ms of work a frame`);
  await context.close();
} finally {
  server.close();
  await browser.close();
}

// The native window on the same level: 600 frames timed as the difference of two runs.
const data = mkdtempSync(join(tmpdir(), 'railhop-bench-'));
try {
  const script = (n) => { const f = join(data, `f${n}.script`); writeFileSync(f, `frames ${n}\n`); return f; };
  const preset = join(root, 'tests/web/scripts/web-bench-level.script');
  execFileSync(native, ['--headless', '--data', data, '--script', preset]);
  const env = { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' };
  const timed = (n) => { const t0 = process.hrtime.bigint(); execFileSync(native, ['--data', data, '--scene', 'GamePlay', '--script', script(n)], { env, stdio: 'ignore' }); return Number(process.hrtime.bigint() - t0) / 1e9; };
  const short = median([timed(60), timed(60), timed(60)]), long = median([timed(660), timed(660), timed(660)]);
  console.log(`native window (offscreen, llvmpipe), level 11 at 1280x720: ${(600 / (long - short)).toFixed(1)} fps`);
} finally {
  rmSync(data, { recursive: true, force: true });
}
