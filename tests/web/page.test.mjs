// The page in a real browser: Debian's Chromium, headless, driven through
// playwright-core with the system's own executable. What the page shows is
// compared with what the desktop's headless back end shows after the same
// keys: the page writes its session as a key script timed in the headless
// clock, and the headless run of that script must end on the same screen.
//
//   ctest --test-dir build-web  (after npm ci in tests/web)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, describe, test } from 'node:test';

import {
  BOOTED_MS, CHROMIUM_ARGS, DecodePNG, FindCHROMIUM, FirstDIFFERENCE, LitPIXELS, OpenPAGE,
  PackPROGRAM, PressKEY, RunHEADLESS, RunUNTIL, ServePAGE, Settings, Skip, TakeSNAPSHOT, WaitRUNNING,
} from './support.mjs';

const settings = Settings();
const chromiumPath = FindCHROMIUM();
if (!chromiumPath) Skip('no chromium on PATH (or in ZAV_CHROMIUM)');
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  Skip('playwright-core is not installed: run npm ci in tests/web');
}

let browser, server;
before(async () => {
  server = await ServePAGE(settings.page);
  browser = await chromium.launch({ executablePath: chromiumPath, args: CHROMIUM_ARGS });
});
// Each test's machine stops with it, leaving the next the whole processor.
afterEach(async () => {
  for (const context of browser.contexts()) await context.close();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// The frame canvas and the headless PNG, pixel for pixel; and the visible
// screen, sampled in the middle of each of the frame's pixels, shows them.
async function AssertSameFRAME(page, snapshot, headless) {
  const expected = await DecodePNG(page, headless.png);
  assert.equal(FirstDIFFERENCE(snapshot.frame, expected), null, 'the frame canvas differs from the headless frame');
  const stray = await page.evaluate(() => {
    const frame = document.getElementById('frame'), screen = document.getElementById('screen');
    const source = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
    const shown = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
    let count = 0;
    for (let y = 0; y < frame.height; ++y) {
      const sy = Math.floor((y + 0.5) * screen.height / frame.height);
      for (let x = 0; x < frame.width; ++x) {
        const sx = Math.floor((x + 0.5) * screen.width / frame.width);
        const a = (y * frame.width + x) * 4, b = (sy * screen.width + sx) * 4;
        if (source[a] !== shown[b] || source[a + 1] !== shown[b + 1] || source[a + 2] !== shown[b + 2]) ++count;
      }
    }
    return count;
  });
  assert.equal(stray, 0, 'the visible screen does not show the frame');
}

// The page's session replayed by the headless back end.
async function ReplayINHEADLESS(page, extraFiles) {
  const snapshot = await TakeSNAPSHOT(page);
  return { snapshot, headless: await RunHEADLESS(settings, snapshot.script, extraFiles) };
}

async function OpenCONSOLE(page) {
  await PressKEY(page, 'F10');
  await page.waitForFunction(() => ZavPAGE.textRows()[0].includes('main menu'));
}

const StatusTEXT = (page) => page.evaluate(() => document.getElementById('status').textContent);
const WaitSTATUS = (page, pattern) => page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById('status').textContent), pattern.source);

// The machine's clock moves on by ms from now.
async function RunFOR(page, ms) {
  await RunUNTIL(page, (await page.evaluate(() => ZavPAGE.clock())) + ms);
}

// How many colours the frame canvas shows.
function ColoursOF(image) {
  const pixels = Buffer.from(image.rgba, 'base64'), seen = new Set();
  for (let i = 0; i < pixels.length; i += 4) seen.add(pixels.readUInt32BE(i));
  return seen.size;
}

// The state kept for a reload holds the machine as it is now, in the browser's storage.
async function WaitKEPT(page) {
  const now = await page.evaluate(() => ZavPAGE.clock());
  await page.waitForFunction((since) => ZavPAGE.keptAt > since && ZavPAGE.persisted(), now);
}

describe('the page', () => {
  test('boots the bundled monitor: the canvas equals the headless frame', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    const { snapshot, headless } = await ReplayINHEADLESS(page);
    assert.ok(LitPIXELS(snapshot.frame) > 500, 'the monitor has drawn nothing');
    assert.equal(snapshot.frame.width, 320);
    await AssertSameFRAME(page, snapshot, headless);
    assert.deepEqual(page.errors, []);
  });

  test('typing with Shift at the prompt gives the frame of the same keys in a headless script', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    const keys = ['Shift+KeyH', 'KeyI', 'KeyL', 'KeyL', 'Shift+Digit1', 'Space', 'Shift+Quote', 'Shift+Digit2', 'Enter'];
    for (const key of keys) await page.keyboard.press(key);
    // The same keys again, all within one frame, as a fast typist's rolled
    // keys or the page's own queue after a stop give them.
    await page.evaluate((sequence) => {
      const screen = document.getElementById('screen');
      const send = (type, code) => screen.dispatchEvent(new KeyboardEvent(type, { code, bubbles: true }));
      for (const key of sequence) {
        const [shift, code] = key.startsWith('Shift+') ? [true, key.slice(6)] : [false, key];
        if (shift) send('keydown', 'ShiftLeft');
        send('keydown', code);
        send('keyup', code);
        if (shift) send('keyup', 'ShiftLeft');
      }
    }, keys);
    // The monitor echoes each line and answers it; then it waits.
    await page.waitForFunction(() => ZavPAGE.inputPending() === 0);
    await RunFOR(page, 300);
    const snapshot = await TakeSNAPSHOT(page);
    const typed = await RunHEADLESS(settings, `wait ${BOOTED_MS}\ntype Hill! "@\\n\ntype Hill! "@\\n\nwait 500\n`, {},
                                    ['--speed', '2']);
    await AssertSameFRAME(page, snapshot, typed);
  });

  test('F10 opens the console, whose text equals the headless text dump', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    await OpenCONSOLE(page);
    const { snapshot, headless } = await ReplayINHEADLESS(page);
    assert.match(snapshot.text.join('\n'), /\[PC\]=F[89A-F][0-9A-F]{2}h/);
    assert.deepEqual(snapshot.text, headless.text);
    assert.equal(FirstDIFFERENCE(snapshot.display, await DecodePNG(page, headless.png)), null);
  });

  test('a program file added through the file input runs at once, F5 still lists it after a reload, and a link runs it', async () => {
    // Fills the screen memory with AAh, vertical stripes, then waits.
    const program = await PackPROGRAM(settings, 'STRIPES', '0100', [
      0x21, 0x00, 0xC0,        // LXI H,C000h
      0x36, 0xAA,              // MVI M,AAh
      0x23,                    // INX H
      0x7C,                    // MOV A,H
      0xFE, 0xF0,              // CPI F0h
      0xC2, 0x03, 0x01,        // JNZ 0103h
      0xC3, 0x0C, 0x01,        // JMP 010Ch
    ]);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zav-file-'));
    const file = path.join(dir, 'Wide.zav');
    fs.writeFileSync(file, program);
    try {
      const page = await OpenPAGE(browser, server.url);
      await RunUNTIL(page, BOOTED_MS);
      await page.setInputFiles('#add-files', file);
      await WaitSTATUS(page, /Started Wide\.zav/i);
      await RunFOR(page, 100);
      const { snapshot, headless } = await ReplayINHEADLESS(page, { 'Wide.zav': program });
      assert.ok(LitPIXELS(snapshot.frame) >= 320 * 200 / 2 - 1000, 'the program has not drawn its stripes');
      await AssertSameFRAME(page, snapshot, headless);
      await page.waitForFunction(() => ZavPAGE.persisted());
      await page.reload();
      await WaitRUNNING(page);
      await page.click('#screen');
      await OpenCONSOLE(page);
      await PressKEY(page, 'F5');
      await page.waitForFunction(() => ZavPAGE.textRows().some((row) => row.includes('wide.zav')));
      // A link runs a kept file as it runs a bundled one.
      await page.goto(`${server.url}?run=WIDE.ZAV`);
      await WaitRUNNING(page);
      await page.waitForFunction(() => ZavPAGE.cycles() > 1500000);
      await RunFOR(page, 100);
      const linked = await TakeSNAPSHOT(page);
      assert.ok(LitPIXELS(linked.frame) >= 320 * 200 / 2 - 1000, 'the link did not run the kept program');
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('the console\'s bell rings through Web Audio', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    await page.evaluate(() => ZavPAGE.addFiles([new File([new Uint8Array(40)], 'junk.zav')]));
    await OpenCONSOLE(page);
    for (const key of ['F5', 'KeyJ', 'Enter']) await PressKEY(page, key);
    await page.waitForFunction(() => ZavPAGE.textRows().some((row) => row.includes('No Zavik-128 file: "junk.zav"')));
    const audio = await page.evaluate(() => ZavPAGE.audioState());
    assert.equal(audio.bells, 1);
    assert.equal(audio.context, 'running');
  });

  test('keeps the machine\'s clock within 2 % over 5 s at each speed, and runs flat out at full speed', async () => {
    const page = await OpenPAGE(browser, server.url, { fullSpeed: false });
    await RunUNTIL(page, BOOTED_MS);
    // Emulated states and milliseconds of the session clock, each a second of the page's time.
    const rate = (ms) => page.evaluate(async (span) => {
      const start = [ZavPAGE.cycles(), ZavPAGE.clock(), performance.now()];
      await new Promise((resolve) => setTimeout(resolve, span));
      const seconds = (performance.now() - start[2]) / 1000;
      return { hz: (ZavPAGE.cycles() - start[0]) / seconds, ms: (ZavPAGE.clock() - start[1]) / seconds };
    }, ms);
    for (const mhz of [2, 7.5]) {
      await page.fill('#clock', String(mhz));
      await page.dispatchEvent('#clock', 'change');
      await page.waitForTimeout(200);
      const kept = await rate(5000);
      assert.ok(Math.abs(kept.hz / (mhz * 1e6) - 1) <= 0.02, `${(kept.hz / 1e6).toFixed(3)} MHz at ${mhz} MHz`);
      assert.ok(Math.abs(kept.ms / 1000 - 1) <= 0.02, `${kept.ms.toFixed(1)} emulated ms a second at ${mhz} MHz`);
      const shown = await page.evaluate(() => document.getElementById('speed').textContent);
      assert.ok(/^[\d.]+ MHz$/.test(shown) && Math.abs(parseFloat(shown) / mhz - 1) <= 0.02, `${shown} shown at ${mhz} MHz`);
    }
    await page.check('#full-speed');
    const fast = await rate(1000);
    assert.ok(fast.hz >= 5 * 7.5e6, `${(fast.hz / 1e6).toFixed(1)} MHz at full speed`);
    await page.waitForFunction(() => /^full speed/.test(document.getElementById('speed').textContent));
    await page.uncheck('#full-speed');
    await page.waitForTimeout(100);
    const again = await rate(1000);
    assert.ok(again.hz <= 7.5e6 * 1.05, `${(again.hz / 1e6).toFixed(2)} MHz back from full speed: the clock caught up in a burst`);
    assert.deepEqual(page.errors, []);
  });

  test('F12 saves the screen as PNG, F11 goes full screen, and the browser keeps its hands off the keys', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('F12')]);
    assert.match(download.suggestedFilename(), /^zavemu-\d{8}-\d{6}\.png$/);
    const saved = await DecodePNG(page, fs.readFileSync(await download.path()));
    assert.equal(FirstDIFFERENCE(saved, (await TakeSNAPSHOT(page)).display), null);
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === document.getElementById('machine'));
    await page.keyboard.press('F11');
    await page.waitForFunction(() => document.fullscreenElement === null);
    // F5 would reload the page, Tab move the focus, Backspace go back.
    for (const key of ['F5', 'Tab', 'Backspace', 'Control+KeyF', 'F3']) await page.keyboard.press(key);
    const clock = await page.evaluate(() => ZavPAGE.clock());
    await RunUNTIL(page, clock + 50);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.ok(await page.evaluate(() => ZavPAGE.clock() > 50), 'the page was loaded again');
    // None of F11 and F12 reached the machine: its session holds only the other keys.
    assert.doesNotMatch((await TakeSNAPSHOT(page)).script, /F11|F12/);
    assert.deepEqual(page.errors, []);
  });

  test('files the page refuses, and a second file of the same name kept beside the first', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    const status = () => page.evaluate(() => document.getElementById('status').textContent);
    const add = (files) => page.evaluate(async (list) => {
      await ZavPAGE.addFiles(list.map(([name, size]) => new File([new Uint8Array(size)], name)));
      return Module.FS.readdir('/zavik').filter((name) => !name.startsWith('.')).sort();
    }, files);
    const bundled = await add([]);
    assert.deepEqual(await add([['notes.txt', 10]]), bundled);
    assert.match(await status(), /notes\.txt is not a \.ZAV program file/);
    assert.deepEqual(await add([['.hidden.zav', 10], ['huge.zav', 2 << 20]]), bundled);
    assert.match(await status(), /not a usable file name.*huge\.zav is larger than a program file can be/);
    const added = await add([['COLOURS.ZAV', 40], ['../up.zav', 40], ['COLOURS.ZAV', 40]]);
    assert.deepEqual(added, [...bundled, 'COLOURS-2.ZAV', 'COLOURS-3.ZAV', 'up.zav'].sort());
    const original = await page.evaluate(() => Module.FS.readFile('/zavik/COLOURS.ZAV').length);
    assert.ok(original > 40, 'the bundled COLOURS.ZAV was written over');
    // A file dropped on the page is added the same way.
    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(40)], 'dropped.zav'));
      document.getElementById('machine').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    });
    await page.waitForFunction(() => Module.FS.analyzePath('/zavik/dropped.zav').exists);
  });

  test('Esc in the console starts the machine again, and the page says so', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    await OpenCONSOLE(page);
    await PressKEY(page, 'Escape');
    await WaitSTATUS(page, /Esc ended the run: the machine has started again/);
    await WaitRUNNING(page);
    // A run from power-on: the monitor's prompt, as a fresh headless run shows it.
    await RunUNTIL(page, BOOTED_MS);
    await page.keyboard.type('h');
    await page.keyboard.press('Enter');
    await RunFOR(page, 200);
    const { snapshot, headless } = await ReplayINHEADLESS(page);
    assert.ok(LitPIXELS(snapshot.frame) > 500, 'the monitor has drawn nothing');
    await AssertSameFRAME(page, snapshot, headless);
    assert.deepEqual(page.errors, []);
  });

  test('EI in a running program starts Web Audio output, DI stops it', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    await page.keyboard.type('r speaker');
    await page.keyboard.press('Enter');
    await RunUNTIL(page, (await page.evaluate(() => ZavPAGE.clock())) + 200);
    const before = await page.evaluate(() => ZavPAGE.audioState());
    assert.equal(before.toneHz, 0);
    await page.keyboard.down('Space');
    await page.waitForFunction(() => {
      const audio = ZavPAGE.audioState();
      return audio.context === 'running' && audio.toneHz === 20 && audio.peak > 0.05;
    });
    await page.keyboard.up('Space');
    await page.waitForFunction(() => ZavPAGE.audioState().toneHz === 0);
  });
});

describe('the page as a visitor finds it', () => {
  // The controls take the bottom of the viewport: the picture has the rest.
  for (const [width, height, density] of [[1920, 960, 1], [1366, 650, 1], [800, 600, 1], [800, 600, 2]]) {
    test(`the picture fills a ${width}x${height} viewport at 4:3, sharp at ${density} device pixels to one`, async () => {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: density });
      const page = await context.newPage();
      await page.goto(server.url);
      await WaitRUNNING(page);
      const measure = () => page.evaluate(() => {
        const machine = document.getElementById('machine'), screen = document.getElementById('screen');
        const box = screen.getBoundingClientRect();
        return { room: [machine.clientWidth, machine.clientHeight], shown: [box.width, box.height],
                 pixels: [screen.width, screen.height] };
      });
      const { room, shown, pixels } = await measure();
      assert.ok(Math.abs(shown[0] * 3 - shown[1] * 4) <= 4 * 3, `${shown} is not 4:3`);
      assert.ok(shown[0] <= room[0] && shown[1] <= room[1], `${shown} does not fit in ${room}`);
      assert.ok(shown[0] >= room[0] - 4 / density || shown[1] >= room[1] - 3 / density, `${shown} does not fill ${room}`);
      assert.ok(Math.abs(pixels[0] - shown[0] * density) <= 1, `${pixels[0]} device pixels across for ${shown[0]} at ${density}`);
      // On request, only whole multiples of 640x480.
      await page.check('#whole');
      const whole = await measure();
      assert.equal(whole.pixels[0] % 640, 0, `${whole.pixels} is no whole multiple`);
      assert.equal(whole.pixels[0] / 640, Math.floor(Math.min(room[0] * density / 640, room[1] * density / 480)));
      await context.close();
    });
  }

  test('a state saved is restored, resumed after a reload, and read by the desktop', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    await page.keyboard.type('m 2000 12');
    await RunFOR(page, 100);
    await page.click('#save-state');
    await WaitSTATUS(page, /Machine state saved/);
    const saved = await TakeSNAPSHOT(page);
    await page.keyboard.type(' 34');
    await RunFOR(page, 100);
    assert.notEqual(FirstDIFFERENCE((await TakeSNAPSHOT(page)).frame, saved.frame), null, 'typing changed nothing');
    await page.click('#restore-state');
    await WaitSTATUS(page, /Machine state restored/);
    await RunFOR(page, 100);
    assert.equal(FirstDIFFERENCE((await TakeSNAPSHOT(page)).frame, saved.frame), null, 'the restored screen differs');

    // Downloaded, it is a state file the desktop goes on from after its banner.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-state')]);
    assert.match(download.suggestedFilename(), /^zavemu-\d{8}-\d{6}\.state$/);
    const desktop = await RunHEADLESS(settings, 'wait 1700\n', { 'page.state': fs.readFileSync(await download.path()) },
                                      ['--speed', '2', '--state', 'page.state']);
    assert.equal(FirstDIFFERENCE(await DecodePNG(page, desktop.png), saved.display), null, 'the desktop shows another screen');

    // Kept in the browser, the machine goes on after a reload where it was.
    await WaitKEPT(page);
    await page.reload();
    await WaitRUNNING(page);
    await RunUNTIL(page, BOOTED_MS);
    assert.match(await StatusTEXT(page), /Resumed where it was/);
    assert.equal(FirstDIFFERENCE((await TakeSNAPSHOT(page)).frame, saved.frame), null, 'the reloaded page shows another screen');
    // The line typed before the reload is still the monitor's to finish.
    await page.click('#screen');
    await page.keyboard.press('Enter');
    await RunFOR(page, 200);
    assert.notEqual(FirstDIFFERENCE((await TakeSNAPSHOT(page)).frame, saved.frame), null, 'the monitor took no line');
    assert.deepEqual(page.errors, []);
  });

  test('a state file of the desktop, added to the page, is restored there', async () => {
    const desktop = await RunHEADLESS(settings, `wait ${BOOTED_MS}\ntype m 3000 56\nwait 300\nsave desk.state\n`, {},
                                      ['--speed', '2'], ['desk.state']);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zav-state-'));
    try {
      const file = path.join(dir, 'desk.state');
      fs.writeFileSync(file, desktop.files['desk.state']);
      const page = await OpenPAGE(browser, server.url);
      await RunUNTIL(page, BOOTED_MS);
      await page.setInputFiles('#add-files', file);
      await WaitSTATUS(page, /Machine state restored/);
      await RunFOR(page, 100);
      assert.equal(FirstDIFFERENCE((await TakeSNAPSHOT(page)).display, await DecodePNG(page, desktop.png)), null);
      // A state is no program: it is not left in the picker's folder.
      assert.deepEqual(await page.evaluate(() => Module.FS.readdir('/zavik').filter((name) => /state/i.test(name))), []);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  test('?run=COLOURS.ZAV shows the colour bars, and a reset starts the monitor afresh', async () => {
    const page = await OpenPAGE(browser, `${server.url}?run=COLOURS.ZAV`);
    await RunUNTIL(page, BOOTED_MS + 300);
    const { snapshot, headless } = await ReplayINHEADLESS(page);
    assert.ok(ColoursOF(snapshot.frame) >= 16, `the frame shows ${ColoursOF(snapshot.frame)} colours`);
    await AssertSameFRAME(page, snapshot, headless);
    await page.click('#reset');
    await WaitSTATUS(page, /The machine was reset/);
    await WaitRUNNING(page);
    await RunUNTIL(page, BOOTED_MS);
    const fresh = await ReplayINHEADLESS(page);
    assert.ok(ColoursOF(fresh.snapshot.frame) <= 2, 'the program ran again after the reset');
    await AssertSameFRAME(page, fresh.snapshot, fresh.headless);
    // A name that is no program file of the folder starts the monitor alone.
    for (const name of ['..', 'monitor2.rom', 'NOSUCH.ZAV']) {
      const other = await OpenPAGE(browser, `${server.url}?run=${encodeURIComponent(name)}`);
      await WaitSTATUS(other, new RegExp(`There is no program ${name.replace(/[.]/g, '\\.')} here`));
      await RunUNTIL(other, BOOTED_MS);
      const booted = await ReplayINHEADLESS(other);
      await AssertSameFRAME(other, booted.snapshot, booted.headless);
      assert.deepEqual(other.errors, []);
    }
  });

  test('Alt+Shift+F11 or the Rewind button held runs the machine back: the typed line undone, as the headless replay has it', async () => {
    const page = await OpenPAGE(browser, server.url, { fullSpeed: false });
    await RunUNTIL(page, BOOTED_MS + 1500);
    const prompt = await TakeSNAPSHOT(page);
    for (const key of ['KeyA', 'KeyB', 'KeyC']) await page.keyboard.press(key);
    await page.waitForFunction(() => ZavPAGE.inputPending() === 0);
    await RunFOR(page, 600);
    const typed = await TakeSNAPSHOT(page);
    // Held for longer than the line has stood, and not as long as the prompt:
    // the machine goes back past the keys.
    await page.keyboard.down('Alt');
    await page.keyboard.down('Shift');
    await page.keyboard.down('F11');
    await page.waitForFunction(() => ZavPAGE.rewinding());
    await page.waitForTimeout(1500);
    await page.keyboard.up('F11');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Alt');
    assert.equal(await page.evaluate(() => ZavPAGE.rewinding()), false);
    await RunFOR(page, 300);
    const back = await ReplayINHEADLESS(page);
    assert.match(back.snapshot.script, /^rewind \d+$/m);
    assert.notEqual(FirstDIFFERENCE(prompt.frame, typed.frame), null, 'the monitor echoed nothing');
    assert.equal(FirstDIFFERENCE(back.snapshot.frame, prompt.frame), null, 'the typed line is still there');
    await AssertSameFRAME(page, back.snapshot, back.headless);
    // The button, held by the mouse, and the run going on after it.
    for (const key of ['KeyD', 'KeyE']) await page.keyboard.press(key);
    await page.waitForFunction(() => ZavPAGE.inputPending() === 0);
    await RunFOR(page, 800);
    await page.hover('#rewind');
    await page.mouse.down();
    await page.waitForFunction(() => ZavPAGE.rewinding());
    await page.waitForTimeout(400);
    await page.mouse.up();
    assert.equal(await page.evaluate(() => ZavPAGE.rewinding()), false);
    await page.click('#screen');
    await page.keyboard.press('KeyF');
    await page.waitForFunction(() => ZavPAGE.inputPending() === 0);
    await RunFOR(page, 300);
    const again = await ReplayINHEADLESS(page);
    assert.equal(again.snapshot.script.match(/^rewind \d+$/gm).length, 2);
    await AssertSameFRAME(page, again.snapshot, again.headless);
    assert.deepEqual(page.errors, []);
  });

  test('the processor model starts a run of its own, and a state of the other model is refused', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    await page.click('#save-state');
    await WaitSTATUS(page, /Machine state saved/);
    await page.selectOption('#cpu', '8080');
    await WaitSTATUS(page, /started again with the 8080 chip's flag rules/);
    await WaitRUNNING(page);
    await RunUNTIL(page, BOOTED_MS);
    const { snapshot, headless } = await ReplayINHEADLESS(page);
    assert.match(snapshot.script, /--cpu 8080/);
    await AssertSameFRAME(page, snapshot, headless);
    await page.click('#restore-state');
    await WaitSTATUS(page, /saved with the processor model zavik, and this run has 8080/);
  });

  test('on a touch screen the keys on the screen type at the prompt, Shift latching', async () => {
    const page = await OpenPAGE(browser, server.url, { touch: true });
    assert.ok(await page.isVisible('#touch-keys'), 'a touch screen shows no keys');
    await RunUNTIL(page, BOOTED_MS);
    const tap = (code) => page.tap(`#touch-keys [data-code=${code}]`);
    for (const code of ['ShiftLeft', 'KeyH', 'KeyI', 'ShiftLeft', 'Digit1', 'Enter']) await tap(code);
    await page.waitForFunction(() => ZavPAGE.inputPending() === 0);
    await RunFOR(page, 300);
    // The same line typed in a headless script: Shift went with H and 1 alone.
    const typed = await RunHEADLESS(settings, `wait ${BOOTED_MS}\ntype Hi!\\n\nwait 500\n`, {}, ['--speed', '2']);
    await AssertSameFRAME(page, await TakeSNAPSHOT(page), typed);
    assert.deepEqual(await page.evaluate(() => ZavPAGE.touchKeys.latched()), []);
    assert.deepEqual(page.errors, []);
  });
});
