// Host keys by physical position (KeyboardEvent.code), as the set-1 codes a
// PC keyboard sends: the same table as the desktop's, row by row on a US
// 101/102-key keyboard. Keys that send E0 ahead of their code (grey cursor
// block, right Ctrl and Alt, keypad Enter and slash) and Print Screen
// (E0 2A E0 37) leave the code of their last make byte behind, the one the
// machine samples. Pause sends E1 1D 45 E1 9D C5 when pressed and nothing
// when released: its entry is that break code, C5h. F11 and F12 are the
// host's keys and never reach the machine.
'use strict';

const KEY_CODES = [
  ['Escape', 0x01],
  ['F1', 0x3B], ['F2', 0x3C], ['F3', 0x3D], ['F4', 0x3E], ['F5', 0x3F], ['F6', 0x40],
  ['F7', 0x41], ['F8', 0x42], ['F9', 0x43], ['F10', 0x44],
  ['PrintScreen', 0x37], ['ScrollLock', 0x46], ['Pause', 0xC5],

  ['Backquote', 0x29], ['Digit1', 0x02], ['Digit2', 0x03], ['Digit3', 0x04], ['Digit4', 0x05],
  ['Digit5', 0x06], ['Digit6', 0x07], ['Digit7', 0x08], ['Digit8', 0x09], ['Digit9', 0x0A],
  ['Digit0', 0x0B], ['Minus', 0x0C], ['Equal', 0x0D], ['Backspace', 0x0E],

  ['Tab', 0x0F], ['KeyQ', 0x10], ['KeyW', 0x11], ['KeyE', 0x12], ['KeyR', 0x13], ['KeyT', 0x14],
  ['KeyY', 0x15], ['KeyU', 0x16], ['KeyI', 0x17], ['KeyO', 0x18], ['KeyP', 0x19],
  ['BracketLeft', 0x1A], ['BracketRight', 0x1B], ['Backslash', 0x2B],

  ['CapsLock', 0x3A], ['KeyA', 0x1E], ['KeyS', 0x1F], ['KeyD', 0x20], ['KeyF', 0x21], ['KeyG', 0x22],
  ['KeyH', 0x23], ['KeyJ', 0x24], ['KeyK', 0x25], ['KeyL', 0x26], ['Semicolon', 0x27],
  ['Quote', 0x28], ['Enter', 0x1C],

  ['ShiftLeft', 0x2A], ['IntlBackslash', 0x56], ['KeyZ', 0x2C], ['KeyX', 0x2D], ['KeyC', 0x2E],
  ['KeyV', 0x2F], ['KeyB', 0x30], ['KeyN', 0x31], ['KeyM', 0x32], ['Comma', 0x33],
  ['Period', 0x34], ['Slash', 0x35], ['ShiftRight', 0x36],

  ['ControlLeft', 0x1D], ['AltLeft', 0x38], ['Space', 0x39], ['AltRight', 0x38],
  ['ControlRight', 0x1D], ['MetaLeft', 0x5B], ['MetaRight', 0x5C], ['ContextMenu', 0x5D],
  ['OSLeft', 0x5B], ['OSRight', 0x5C],

  ['Insert', 0x52], ['Home', 0x47], ['PageUp', 0x49], ['Delete', 0x53], ['End', 0x4F],
  ['PageDown', 0x51], ['ArrowUp', 0x48], ['ArrowLeft', 0x4B], ['ArrowDown', 0x50],
  ['ArrowRight', 0x4D],

  ['NumLock', 0x45], ['NumpadDivide', 0x35], ['NumpadMultiply', 0x37], ['NumpadSubtract', 0x4A],
  ['Numpad7', 0x47], ['Numpad8', 0x48], ['Numpad9', 0x49], ['NumpadAdd', 0x4E],
  ['Numpad4', 0x4B], ['Numpad5', 0x4C], ['Numpad6', 0x4D],
  ['Numpad1', 0x4F], ['Numpad2', 0x50], ['Numpad3', 0x51], ['NumpadEnter', 0x1C],
  ['Numpad0', 0x52], ['NumpadDecimal', 0x53],
];

const KEY_MAP = new Map(KEY_CODES);
const HOST_CODES = new Set(['F11', 'F12']);

// The set-1 code of a key, or 0 for keys the machine never sees.
function Set1SCAN(code) {
  return KEY_MAP.get(code) || 0;
}

function IsHostKEY(code) {
  return HOST_CODES.has(code);
}

if (typeof module !== 'undefined') module.exports = { Set1SCAN, IsHostKEY, KEY_CODES };
