// The page's key table against the desktop's: every key the window maps
// gives the page the same set-1 code, and every cell of the machine's key
// matrix can be reached from the page, from its keyboard and from the keys
// on the screen. The tables are read from the sources.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { Set1SCAN, IsHostKEY, KEY_CODES } = createRequire(import.meta.url)(path.join(root, 'frontend/web/keymap.js'));
const source = (file) => fs.readFileSync(path.join(root, file), 'utf8');

// SCAN_ names of the shared header, with their values.
function ScanNAMES() {
  const names = {};
  for (const [, name, value] of source('platform/scancodes.h').matchAll(/(SCAN_\w+) = (0x[0-9A-F]+)/g))
    names[name] = Number(value);
  return names;
}

// The SDL table's rows: the SDL key's name and its code, as written.
function SdlROWS() {
  const names = ScanNAMES();
  const value = (text) => text.split('|').reduce((sum, part) => {
    const word = part.trim();
    return sum | (word in names ? names[word] : Number(word));
  }, 0);
  return [...source('frontend/sdl/keymap.cpp').matchAll(/\{SDL_SCANCODE_(\w+), ([^}]+)\}/g)]
    .map(([, key, code]) => [key, value(code)]);
}

// The browser's name for the physical key SDL names. A UK keyboard's key
// left of Enter is SDL's NONUSHASH, and the browser's Backslash.
const SDL_NAMES = {
  ESCAPE: 'Escape', PRINTSCREEN: 'PrintScreen', SCROLLLOCK: 'ScrollLock', PAUSE: 'Pause',
  GRAVE: 'Backquote', MINUS: 'Minus', EQUALS: 'Equal', BACKSPACE: 'Backspace', TAB: 'Tab',
  LEFTBRACKET: 'BracketLeft', RIGHTBRACKET: 'BracketRight', BACKSLASH: 'Backslash',
  NONUSHASH: 'Backslash', CAPSLOCK: 'CapsLock', SEMICOLON: 'Semicolon', APOSTROPHE: 'Quote',
  RETURN: 'Enter', LSHIFT: 'ShiftLeft', NONUSBACKSLASH: 'IntlBackslash', COMMA: 'Comma',
  PERIOD: 'Period', SLASH: 'Slash', RSHIFT: 'ShiftRight', LCTRL: 'ControlLeft', LALT: 'AltLeft',
  SPACE: 'Space', RALT: 'AltRight', RCTRL: 'ControlRight', LGUI: 'MetaLeft', RGUI: 'MetaRight',
  APPLICATION: 'ContextMenu', INSERT: 'Insert', HOME: 'Home', PAGEUP: 'PageUp', DELETE: 'Delete',
  END: 'End', PAGEDOWN: 'PageDown', UP: 'ArrowUp', LEFT: 'ArrowLeft', DOWN: 'ArrowDown',
  RIGHT: 'ArrowRight', NUMLOCKCLEAR: 'NumLock', KP_DIVIDE: 'NumpadDivide',
  KP_MULTIPLY: 'NumpadMultiply', KP_MINUS: 'NumpadSubtract', KP_PLUS: 'NumpadAdd',
  KP_ENTER: 'NumpadEnter', KP_PERIOD: 'NumpadDecimal',
};

function BrowserNAME(sdl) {
  if (sdl in SDL_NAMES) return SDL_NAMES[sdl];
  if (/^[A-Z]$/.test(sdl)) return `Key${sdl}`;
  if (/^[0-9]$/.test(sdl)) return `Digit${sdl}`;
  if (/^F[0-9]+$/.test(sdl)) return sdl;
  if (/^KP_[0-9]$/.test(sdl)) return `Numpad${sdl.slice(3)}`;
  throw new Error(`no browser name for SDL_SCANCODE_${sdl}`);
}

test('every key of the desktop gives the page the same code, and the page has no other', () => {
  const rows = SdlROWS();
  assert.ok(rows.length > 90, `only ${rows.length} rows read from the SDL table`);
  const mapped = new Set();
  for (const [sdl, scan] of rows) {
    const code = BrowserNAME(sdl);
    assert.equal(Set1SCAN(code), scan, `${code} (SDL_SCANCODE_${sdl})`);
    mapped.add(code);
  }
  const aliases = new Set(['OSLeft', 'OSRight']);  // older browsers' names of the Meta keys
  for (const [code] of KEY_CODES) assert.ok(mapped.has(code) || aliases.has(code), `${code} is not a desktop key`);
  assert.equal(Set1SCAN('OSLeft'), Set1SCAN('MetaLeft'));
  assert.equal(Set1SCAN('OSRight'), Set1SCAN('MetaRight'));
});

test('F11 and F12 are the host\'s keys, and keys the machine never sees give 0', () => {
  for (const code of ['F11', 'F12']) {
    assert.ok(IsHostKEY(code));
    assert.equal(Set1SCAN(code), 0);
  }
  for (const code of ['', 'Fn', 'MediaPlayPause', 'Unidentified', 'toString', '__proto__']) {
    assert.equal(Set1SCAN(code), 0, code);
    assert.ok(!IsHostKEY(code), code);
  }
});

test('every cell of the key matrix can be pressed from the page', () => {
  const matrix = source('memory/kbdport.cpp').match(/KeyMATRIX\[8\]\[8\] = \{([\s\S]*?)\};/)[1];
  const cells = [...matrix.matchAll(/0x([0-9A-F]{2})/g)].map(([, hex]) => parseInt(hex, 16));
  assert.equal(cells.length, 64);
  const reachable = new Set(KEY_CODES.map(([, scan]) => scan));
  for (const scan of cells) assert.ok(reachable.has(scan), `no key gives 0x${scan.toString(16)}`);
});

// The keys on the screen reach every cell too, each key once, and latch
// the three modifiers.
test('the keys on the screen press every cell of the key matrix, each once', () => {
  const { TOUCH_ROWS, LATCHING } = createRequire(import.meta.url)(path.join(root, 'frontend/web/touchkeys.js'));
  const codes = TOUCH_ROWS.flat().map(([code]) => code);
  assert.equal(new Set(codes).size, codes.length, 'a key is on the screen twice');
  for (const code of codes) assert.ok(Set1SCAN(code), `${code} is no key of the machine`);
  const matrix = source('memory/kbdport.cpp').match(/KeyMATRIX\[8\]\[8\] = \{([\s\S]*?)\};/)[1];
  const cells = [...matrix.matchAll(/0x([0-9A-F]{2})/g)].map(([, hex]) => parseInt(hex, 16));
  const reachable = new Set(codes.map(Set1SCAN));
  const missing = cells.filter((scan) => !reachable.has(scan)).map((scan) => `0x${scan.toString(16)}`);
  assert.deepEqual(missing, []);
  assert.deepEqual([...LATCHING].map(Set1SCAN).sort(), [0x1D, 0x2A, 0x38]);
});
