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
import { after, before, describe, test } from 'node:test';

import {
  BOOTED_MS, CHROMIUM_ARGS, DecodePNG, FindCHROMIUM, FirstDIFFERENCE, LitPIXELS, OpenPAGE,
  PackPROGRAM, PressKEY, RunHEADLESS, RunUNTIL, ServePAGE, Settings, Skip, TakeSNAPSHOT,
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
    const clock = await page.evaluate(() => ZavPAGE.clock());
    await RunUNTIL(page, clock + 200);
    const snapshot = await TakeSNAPSHOT(page);
    const typed = await RunHEADLESS(settings, `wait ${BOOTED_MS}\ntype Hill! "@\\n\ntype Hill! "@\\n\nwait 500\n`);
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

  test('F5 lists a program added through the file input and loads it', async () => {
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
      await page.waitForFunction(() => document.getElementById('status').textContent.includes('Added Wide.zav'));
      await page.click('#screen');
      await OpenCONSOLE(page);
      await PressKEY(page, 'F5');
      await page.waitForFunction(() => ZavPAGE.textRows().some((row) => row.includes('wide.zav')));
      for (const key of ['KeyW', 'Enter']) await PressKEY(page, key);
      await page.waitForFunction(() => ZavPAGE.textRows().some((row) => row.includes('Press any key')));
      const loaded = (await TakeSNAPSHOT(page)).text.join('\n');
      assert.match(loaded, /Loading file: STRIPES\s+0100h 15\/000Fh/);
      await PressKEY(page, 'Enter');   // the loader's "any key", and the machine runs on
      await page.waitForFunction(() => document.getElementById('frame').width === 320);
      await page.keyboard.type('g 100');
      await page.keyboard.press('Enter');
      const clock = await page.evaluate(() => ZavPAGE.clock());
      await RunUNTIL(page, clock + 100);
      const { snapshot, headless } = await ReplayINHEADLESS(page, { 'Wide.zav': program });
      assert.ok(LitPIXELS(snapshot.frame) >= 320 * 200 / 2 - 1000, 'the program has not drawn its stripes');
      await AssertSameFRAME(page, snapshot, headless);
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

  test('runs at about a 2 MHz 8080\'s pace by default, never faster, and flat out with the control', async () => {
    const page = await OpenPAGE(browser, server.url, { fullSpeed: false });
    await RunUNTIL(page, 1510);
    const rate = (ms) => page.evaluate(async (span) => {
      const start = [ZavPAGE.clock(), performance.now()];
      await new Promise((resolve) => setTimeout(resolve, span));
      return (ZavPAGE.clock() - start[0]) / ((performance.now() - start[1]) / 1000);
    }, ms);
    // A poll every 16,384 instructions, 300,000 instructions a second.
    const real = 300000 / 16384;
    const slow = await rate(2000);
    assert.ok(slow <= real * 1.1, `${slow.toFixed(1)} polls a second at real speed`);
    assert.ok(slow >= real * 0.3, `${slow.toFixed(1)} polls a second at real speed: the machine hardly runs`);
    await page.check('#full-speed');
    const fast = await rate(1000);
    assert.ok(fast >= real * 10, `${fast.toFixed(1)} polls a second at full speed`);
    await page.uncheck('#full-speed');
    await page.waitForTimeout(100);
    const again = await rate(1000);
    assert.ok(again <= real * 1.2, `${again.toFixed(1)} polls a second back at real speed: the clock caught up in a burst`);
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

  test('Esc in the console ends the machine, and the page says so', async () => {
    const page = await OpenPAGE(browser, server.url);
    await RunUNTIL(page, BOOTED_MS);
    await OpenCONSOLE(page);
    await PressKEY(page, 'Escape');
    await page.waitForFunction(() => !ZavPAGE.running);
    assert.match(await page.evaluate(() => document.getElementById('status').textContent), /has ended/);
    // The Esc that ended it is the session's last key: nothing is folded in any more.
    await page.keyboard.press('KeyA');
    assert.match(await page.evaluate(() => ZavPAGE.script()), /press Esc\n$/);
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
