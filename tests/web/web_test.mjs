// Plays the web build in Debian's headless chromium. One check a run:
//   demo_transcript  the first-run demo in the page equals the native headless transcript byte for byte
//   screens          the menu and a level in play at 1280x720 and at a phone's 844x390: drawn, and different
//   store_reload     stored values survive a reload and a closed tab; a fresh profile has none of them
// Exits 77 (skipped) with the reason where chromium, the web build or puppeteer-core is missing.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../platform/web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const check = process.argv[2];
const env = process.env;
const site = join(env.RAILHOP_WEB_BUILD || join(here, '../../build-web'), 'game/web');
const out = env.RAILHOP_WEB_OUT || tmpdir();
const chromium = env.RAILHOP_CHROMIUM || '/usr/bin/chromium';

function skip(why) {
  console.log(`web ${check}: skipped, ${why}`);
  process.exit(77);
}
const failures = [];
function expect(ok, why) {
  if (!ok) failures.push(why);
  return ok;
}

if (!existsSync(chromium)) skip('chromium is not installed (scripts/setup.sh installs it)');
if (!existsSync(join(site, 'railhop.html'))) skip(`there is no web build in ${site} (the web_build test makes it)`);
let puppeteer;
try {
  puppeteer = createRequire(join(here, 'package.json'))('puppeteer-core');
} catch {
  skip('puppeteer-core is not installed (scripts/setup.sh runs npm ci in tests/web)');
}

function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // A headless run holds the page's main thread for its whole script; the protocol waits that long.
    protocolTimeout: 900000,
    // WebGL2 in headless chromium comes from SwiftShader through ANGLE (--use-gl=swiftshader fails).
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--autoplay-policy=no-user-gesture-required', '--disable-dev-shm-usage'],
  });
}

function collectLog(page) {
  const lines = [];
  page.on('console', (m) => lines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  return lines;
}

// Waits until the page sets window.railhop[key] (or reports an error); returns window.railhop.
async function settled(page, key, seconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    try {
      await page.waitForFunction((k) => window.railhop && (window.railhop[k] || window.railhop.error),
        { timeout: Math.max(1, deadline - Date.now()), polling: 100 }, key);
      return await page.evaluate(() => ({ ...window.railhop }));
    } catch (e) {
      // A cross-origin-isolated page may be given a fresh frame as it loads; the wait goes on in that one.
      if (!/detached|destroyed/.test(String(e)) || Date.now() > deadline) throw e;
      await new Promise((r) => setTimeout(r, 200));
    }
  }
}

async function headlessRun(page, base, script) {
  await page.goto(`${base}/railhop.html?headless=1&script=${script}`, { waitUntil: 'load' });
  return settled(page, 'done', 400);
}

async function demoTranscript(base) {
  const native = env.RAILHOP_NATIVE;
  if (!native || !existsSync(native)) skip('the native railhop is not built');
  const data = mkdtempSync(join(tmpdir(), 'railhop-native-'));
  let expected;
  try {
    expected = execFileSync(native, ['--headless', '--demo', '--data', data], { encoding: 'utf8', maxBuffer: 1 << 28 });
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
  const browser = await launch();
  try {
    const page = await browser.newPage();
    const log = collectLog(page);
    const result = await headlessRun(page, base, 'demo');
    writeFileSync(join(out, 'web-demo.transcript'), result.transcript || '');
    writeFileSync(join(out, 'native-demo.transcript'), expected);
    if (!expect(!result.error, `the page reported: ${result.error}\n${log.slice(-20).join('\n')}`)) return;
    if (result.transcript !== expected) {
      const a = expected.split('\n'), b = (result.transcript || '').split('\n');
      let i = 0;
      while (i < a.length && a[i] === b[i]) ++i;
      expect(false, `the transcripts differ from line ${i + 1}:\n  native: ${a[i]}\n  web:    ${b[i]}\n` +
        `(${a.length} native lines, ${b.length} web lines; both are in ${out})`);
    }
    expect(expected.split('\n').length > 50, 'the native demo transcript is suspiciously short');
  } finally {
    await browser.close();
  }
}

// Counts what a screenshot shows: distinct colours on a coarse grid and how far pixels stray from the mean.
async function describe(page, png) {
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    const colours = new Set();
    let sum = 0, sumSq = 0, n = 0;
    const grid = [];
    for (let y = 0; y < img.height; y += 4) for (let x = 0; x < img.width; x += 4) {
      const i = (y * img.width + x) * 4;
      const lum = 0.299 * px[i] + 0.587 * px[i + 1] + 0.114 * px[i + 2];
      colours.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | (px[i + 2] >> 3));
      sum += lum; sumSq += lum * lum; ++n;
    }
    // A 32x18 thumbnail to compare pictures of different sizes.
    for (let gy = 0; gy < 18; ++gy) for (let gx = 0; gx < 32; ++gx) {
      const x = Math.floor((gx + 0.5) * img.width / 32), y = Math.floor((gy + 0.5) * img.height / 18);
      const i = (y * img.width + x) * 4;
      grid.push(px[i], px[i + 1], px[i + 2]);
    }
    const mean = sum / n;
    return { width: img.width, height: img.height, colours: colours.size, spread: Math.sqrt(sumSq / n - mean * mean), grid };
  }, png.toString('base64'));
}

function difference(a, b) {
  let d = 0;
  for (let i = 0; i < a.grid.length; ++i) d += Math.abs(a.grid[i] - b.grid[i]);
  return d / a.grid.length;
}

async function screens(base) {
  const browser = await launch();
  const shots = {};
  try {
    for (const [w, h] of [[1280, 720], [844, 390]]) {
      for (const [name, query, seconds] of [['menu', 'scene=MainMenu', 4], ['level', 'scene=GamePlay', 5]]) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        const log = collectLog(page);
        await page.setViewport({ width: w, height: h, deviceScaleFactor: 1, isMobile: w < 1000, hasTouch: w < 1000 });
        await page.goto(`${base}/railhop.html?${query}`, { waitUntil: 'load' });
        const state = await settled(page, 'firstFrameAt', 120);
        if (!expect(!state.error, `${name} at ${w}x${h}: ${state.error}\n${log.slice(-20).join('\n')}`)) continue;
        // The menu's panels slide in and the level's camera settles; then the picture is taken.
        await new Promise((r) => setTimeout(r, seconds * 1000));
        const file = join(out, `web-${name}-${w}x${h}.png`);
        const png = await page.screenshot({ path: file });
        const seen = await describe(page, png);
        shots[`${name}-${w}`] = seen;
        console.log(`web screens: ${file}: ${seen.width}x${seen.height}, ${seen.colours} colours, spread ${seen.spread.toFixed(1)}`);
        expect(seen.width === w && seen.height === h, `${name} at ${w}x${h} is ${seen.width}x${seen.height}`);
        expect(seen.colours >= 40 && seen.spread >= 8, `${name} at ${w}x${h} looks blank (${seen.colours} colours, spread ${seen.spread.toFixed(1)})`);
        await context.close();
      }
    }
    for (const w of [1280, 844]) {
      const menu = shots[`menu-${w}`], level = shots[`level-${w}`];
      if (menu && level) expect(difference(menu, level) > 12, `the menu and the level look alike at width ${w}`);
    }
  } finally {
    await browser.close();
  }
}

async function storeReload(base) {
  const browser = await launch();
  try {
    const context = await browser.createBrowserContext();
    let page = await context.newPage();
    const log = collectLog(page);
    const step = async (script, what) => {
      const r = await headlessRun(page, base, script);
      console.log(`web store_reload: ${what}: ${r.error ? r.error : 'passed'}`);
      return r;
    };
    // A fresh profile has no probe: the check script can fail, so its passing later means something.
    let r = await step('web-store-check', 'a fresh profile');
    expect(r.error && /WebReloadProbe is 0/.test(r.error), `a fresh profile already had the probe (${r.error || 'no error'})`);
    r = await step('web-store-set', 'storing');
    if (!expect(!r.error, `storing failed: ${r.error}\n${log.slice(-20).join('\n')}`)) return;
    // The same tab loads the page anew.
    r = await step('web-store-check', 'after a reload');
    expect(!r.error, `after a reload: ${r.error}`);
    // A closed tab: a new one in the same profile finds the values too.
    await page.close();
    page = await context.newPage();
    r = await step('web-store-check', 'after the tab was closed');
    expect(!r.error, `after the tab was closed: ${r.error}`);
    // The interactive page writes through as it plays: the menu stores its never-set settings as on.
    await page.goto(`${base}/railhop.html?scene=MainMenu`, { waitUntil: 'load' });
    await settled(page, 'firstFrameAt', 120);
    await new Promise((res) => setTimeout(res, 1500));
    await page.close();
    page = await context.newPage();
    r = await step('web-settings-check', 'the settings the menu stored, in a new tab');
    expect(!r.error, `the settings the menu stored were lost with its tab: ${r.error}`);
    await context.close();
  } finally {
    await browser.close();
  }
}

const { server, url } = await startServer(site, 0);
try {
  const run = { demo_transcript: demoTranscript, screens, store_reload: storeReload }[check];
  if (!run) {
    console.error(`usage: node web_test.mjs demo_transcript|screens|store_reload`);
    process.exitCode = 2;
  } else {
    await run(url);
    if (failures.length) {
      for (const f of failures) console.error(`web ${check}: FAILED: ${f}`);
      process.exitCode = 1;
    } else {
      console.log(`web ${check}: passed`);
    }
  }
} finally {
  server.close();
}
