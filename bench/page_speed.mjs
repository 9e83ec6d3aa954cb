// The page in Debian's Chromium, headless: what it downloads (as served,
// and as a static server would send it compressed with gzip or Brotli), how
// soon it shows its first frame, and how fast it runs, at its kept 2 MHz and
// at full speed, while the monitor waits at its prompt. Uses the page
// tests' runner and packages. Several builds of the page may be named, to
// compare them; a page from before the kept clock (one without
// ZavPAGE.cycles) is measured by its clock of one tick a keyboard poll, as
// instructions.
//
//   (cd tests/web && npm ci) && node bench/page_speed.mjs build-web/page [other/page...]
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import zlib from 'node:zlib';

import { CHROMIUM_ARGS, FindCHROMIUM, ServePAGE } from '../tests/web/support.mjs';

const runner = createRequire(path.resolve(path.dirname(new URL(import.meta.url).pathname), '../tests/web/package.json'));
const { chromium } = runner('playwright-core');

const INSTRUCTIONS_PER_TICK = 16384;
const SECONDS = 5;
const LOADS = 5;
const folders = process.argv.slice(2).length ? process.argv.slice(2) : ['build-web/page'];

function Sizes(folder) {
  const sizes = { raw: 0, gzip: 0, brotli: 0, files: {} };
  for (const name of fs.readdirSync(folder).sort()) {
    if (/\.(gz|br)$/.test(name)) continue;  // the build's compressed forms of the files
    const data = fs.readFileSync(path.join(folder, name));
    const file = {
      raw: data.length,
      gzip: zlib.gzipSync(data, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(data, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
    };
    sizes.files[name] = file;
    for (const kind of ['raw', 'gzip', 'brotli']) sizes[kind] += file[kind];
  }
  return sizes;
}

// Milliseconds from the start of the navigation to the machine's first
// frame on the canvas, in a fresh browser context each time.
async function FirstFRAME(browser, url) {
  const times = [];
  for (let i = 0; i < LOADS; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(() => {
      new MutationObserver((changes, observer) => {
        const frame = document.getElementById('frame');
        if (!frame || !frame.width) return;
        window.firstFrameAt = performance.now();
        observer.disconnect();
      }).observe(document, { subtree: true, attributes: true, childList: true });
    });
    await page.goto(url);
    await page.waitForFunction(() => window.firstFrameAt !== undefined);
    times.push(await page.evaluate(() => window.firstFrameAt));
    await context.close();
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

// Emulated states (or, on an older page, instructions) a second of the page's time.
async function Rate(page, kept) {
  return page.evaluate(async ({ ms, kept: timed, perTick }) => {
    const count = () => (timed ? ZavPAGE.cycles() : ZavPAGE.clock() * perTick);
    const start = [count(), performance.now()];
    await new Promise((resolve) => setTimeout(resolve, ms));
    return (count() - start[0]) / ((performance.now() - start[1]) / 1000);
  }, { ms: SECONDS * 1000, kept, perTick: INSTRUCTIONS_PER_TICK });
}

async function Speeds(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => ZavPAGE.started && ZavPAGE.clock() > 2000);
  const kept = await page.evaluate(() => typeof ZavPAGE.cycles === 'function');
  const real = await Rate(page, kept);
  await page.check('#full-speed');
  await page.waitForTimeout(500);
  const full = await Rate(page, kept);
  await context.close();
  return { kept, real, full };
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const browser = await chromium.launch({ executablePath: FindCHROMIUM(), args: CHROMIUM_ARGS });
try {
  for (const folder of folders) {
    const server = await ServePAGE(folder);
    try {
      const sizes = Sizes(folder);
      console.log(`${folder}:`);
      for (const [name, file] of Object.entries(sizes.files))
        console.log(`  ${name.padEnd(14)} ${String(file.raw).padStart(8)} bytes, gzip ${kb(file.gzip)}, brotli ${kb(file.brotli)}`);
      console.log(`  download: ${sizes.raw} bytes (${kb(sizes.raw)}), gzip ${kb(sizes.gzip)}, brotli ${kb(sizes.brotli)}`);
      console.log(`  first frame: ${(await FirstFRAME(browser, server.url)).toFixed(0)} ms (median of ${LOADS} loads)`);
      const speed = await Speeds(browser, server.url);
      const unit = speed.kept ? 'MHz of 8080 states' : 'million instructions a second';
      console.log(`  default speed: ${(speed.real / 1e6).toFixed(3)} ${unit}`);
      console.log(`  full speed: ${(speed.full / 1e6).toFixed(1)} ${unit}`);
    } finally {
      server.close();
    }
  }
} finally {
  await browser.close();
}
