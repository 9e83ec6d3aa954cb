// The page's pace in Debian's Chromium, headless: emulated instructions a
// second at real speed (the default) and at full speed, measured from the
// page's clock (one tick a keyboard poll, 16,384 instructions) while the
// monitor waits at its prompt. Uses the page tests' runner and packages.
//
//   (cd tests/web && npm ci) && node bench/page_speed.mjs build-web
import { createRequire } from 'node:module';
import path from 'node:path';

import { CHROMIUM_ARGS, FindCHROMIUM, OpenPAGE, RunUNTIL, ServePAGE } from '../tests/web/support.mjs';

const build = path.resolve(process.argv[2] || 'build-web');
const runner = createRequire(path.resolve(path.dirname(new URL(import.meta.url).pathname), '../tests/web/package.json'));
const { chromium } = runner('playwright-core');

const INSTRUCTIONS_PER_TICK = 16384;
const SECONDS = 5;

async function Rate(page) {
  return page.evaluate(async (ms) => {
    const start = [ZavPAGE.clock(), performance.now()];
    await new Promise((resolve) => setTimeout(resolve, ms));
    return (ZavPAGE.clock() - start[0]) / ((performance.now() - start[1]) / 1000);
  }, SECONDS * 1000);
}

const server = await ServePAGE(path.join(build, 'page'));
const browser = await chromium.launch({ executablePath: FindCHROMIUM(), args: CHROMIUM_ARGS });
try {
  const page = await OpenPAGE(browser, server.url, { fullSpeed: false });
  await RunUNTIL(page, 1510);
  const real = await Rate(page);
  await page.check('#full-speed');
  const full = await Rate(page);
  for (const [mode, ticks] of [['real speed', real], ['full speed', full]])
    console.log(`${mode}: ${(ticks * INSTRUCTIONS_PER_TICK / 1e6).toFixed(2)} million instr/s`);
} finally {
  await browser.close();
  server.close();
}
