// What the page's tests share: the page served over HTTP on the loopback,
// Debian's Chromium driven headless, and the desktop's headless back end
// run on the same files and keys to say what the page must show.
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

export const SKIPPED = 77;  // CTest's mark for a test that could not run here

const run = promisify(execFile);

// The build tells where everything is; a missing piece skips the tests
// with a message that says what to do.
export function Settings() {
  const need = ['ZAV_PAGE', 'ZAV_FILES', 'ZAV_HEADLESS', 'ZAV_ZAVPACK'];
  const missing = need.filter((name) => !process.env[name]);
  if (missing.length) Skip(`${missing.join(', ')} not set: run these tests through ctest in the web build`);
  return Object.fromEntries(need.map((name) => [name.slice(4).toLowerCase(), process.env[name]]));
}

// Where the browser tests must run (ZAV_REQUIRE_BROWSER set, as in CI), a
// missing piece fails them instead.
export function Skip(why) {
  if (process.env.ZAV_REQUIRE_BROWSER) {
    console.log(`cannot run: ${why}`);
    process.exit(1);
  }
  console.log(`skipped: ${why}`);
  process.exit(SKIPPED);
}

// Users' browsers live in many places: the setting, else chromium on PATH.
export function FindCHROMIUM() {
  if (process.env.ZAV_CHROMIUM) return process.env.ZAV_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the page's folder and nothing outside it.
export async function ServePAGE(root) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const wanted = decodeURIComponent(new URL(request.url, 'http://page').pathname);
    const file = path.resolve(base, `.${wanted.endsWith('/') ? `${wanted}index.html` : wanted}`);
    if (!file.startsWith(base + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      response.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Flags for a machine with no network but the loopback.
export const CHROMIUM_ARGS = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// A fresh page, in a browser context of its own (nothing kept from another
// test), with the machine running and the screen focused, at full speed
// unless asked otherwise. Errors on the page are collected in page.errors.
export async function OpenPAGE(browser, url, { fullSpeed = true, viewport = { width: 1280, height: 1040 }, touch = false } = {}) {
  const context = await browser.newContext({ viewport, acceptDownloads: true, hasTouch: touch });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(url);
  await WaitRUNNING(page);
  if (fullSpeed) await page.check('#full-speed');
  if (!touch) await page.click('#screen');
  return page;
}

// The machine is past its start-up (after a load or a restart).
export async function WaitRUNNING(page) {
  await page.waitForFunction(() => ZavPAGE.running);
}

// Lets the machine run until its clock has reached ms.
export async function RunUNTIL(page, ms) {
  await page.waitForFunction((until) => ZavPAGE.clock() >= until, ms);
}

// The monitor has drawn its prompt after the 1.5 s banner and its start,
// which takes 0.3 s at the page's 2 MHz.
export const BOOTED_MS = 1500 + 400;

// A key as a person types it: held for a few frames, so that it reaches
// the machine also at real speed.
export async function PressKEY(page, key, { holdMs = 0 } = {}) {
  await page.keyboard.down(key);
  if (holdMs) await page.waitForTimeout(holdMs);
  await page.keyboard.up(key);
}

// The page's state now: its clock, its session as a key script, the frame
// canvas as shown, the display with the cursor hidden, the text rows.
export async function TakeSNAPSHOT(page) {
  return page.evaluate(() => {
    const frame = document.getElementById('frame');
    const shown = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height);
    const display = ZavPAGE.display();
    const base64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    return {
      clock: ZavPAGE.clock(),
      script: ZavPAGE.script(),
      frame: { width: frame.width, height: frame.height, rgba: base64(new Uint8Array(shown.data.buffer)) },
      display: { width: display.width, height: display.height, rgba: base64(display.rgba) },
      text: ZavPAGE.textRows(),
    };
  });
}

// The options a recorded key script asks its replay for (the kept clock,
// the processor model), from its opening comment.
export function ReplayOPTIONS(script) {
  const line = script.match(/zavemu --headless(.*) --script FILE/);
  return line ? line[1].trim().split(/\s+/).filter(Boolean) : [];
}

// The desktop's headless back end run with the script in a folder that
// holds the page's files and any more given, with the options the script
// asks for and any more; its screen as PNG and text, and the files named
// in written that the run wrote.
export async function RunHEADLESS(settings, script, extraFiles = {}, options = [], written = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zav-web-'));
  try {
    for (const name of fs.readdirSync(settings.files)) fs.copyFileSync(path.join(settings.files, name), path.join(dir, name));
    for (const [name, data] of Object.entries(extraFiles)) fs.writeFileSync(path.join(dir, name), data);
    fs.writeFileSync(path.join(dir, 'script.txt'), `${script}shot shot.png\ntext text.txt\n`);
    const args = ['--headless', ...ReplayOPTIONS(script), ...options, '--script', 'script.txt'];
    await run(settings.headless, args, { cwd: dir, timeout: 60000 });
    return {
      png: fs.readFileSync(path.join(dir, 'shot.png')),
      text: fs.readFileSync(path.join(dir, 'text.txt'), 'latin1').replace(/\n$/, '').split('\n'),
      files: Object.fromEntries(written.map((name) => [name, fs.readFileSync(path.join(dir, name))])),
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// A PNG decoded by the browser, as RGBA.
export async function DecodePNG(page, png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const draw = canvas.getContext('2d');
    draw.drawImage(bitmap, 0, 0);
    const data = draw.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: bitmap.width, height: bitmap.height, rgba: btoa(text) };
  }, png.toString('base64'));
}

// Where two RGBA images first differ, or null when they are the same.
export function FirstDIFFERENCE(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `${a.width}x${a.height} against ${b.width}x${b.height}`;
  const pa = Buffer.from(a.rgba, 'base64'), pb = Buffer.from(b.rgba, 'base64');
  let count = 0, first = -1;
  for (let i = 0; i < pa.length; i += 4) {
    if (pa.readUInt32BE(i) !== pb.readUInt32BE(i)) {
      if (first < 0) first = i / 4;
      ++count;
    }
  }
  if (!count) return null;
  const at = (p, i) => p.readUInt32BE(i * 4).toString(16).padStart(8, '0');
  return `${count} pixels differ, the first at (${first % a.width}, ${Math.floor(first / a.width)}): ` +
         `${at(pa, first)} against ${at(pb, first)}`;
}

// How many pixels of an image are not black: a blank screen is no proof.
export function LitPIXELS(image) {
  const pixels = Buffer.from(image.rgba, 'base64');
  let lit = 0;
  for (let i = 0; i < pixels.length; i += 4) if (pixels[i] | pixels[i + 1] | pixels[i + 2]) ++lit;
  return lit;
}

// A program file made with the project's own packer.
export async function PackPROGRAM(settings, name, address, bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zav-pack-'));
  try {
    fs.writeFileSync(path.join(dir, 'program.bin'), Buffer.from(bytes));
    await run(settings.zavpack, [name, address, path.join(dir, 'program.bin'), path.join(dir, 'program.zav')]);
    return fs.readFileSync(path.join(dir, 'program.zav'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
