// The machine's keys on the screen, for phones and tablets: a layout to tap,
// each key sent by its physical position (keymap.js) while the finger is
// down. Shift, Ctrl and Alt latch: a tap holds the modifier down for the next
// key, a second tap lets it go.
'use strict';

const TOUCH_ROWS = [
  [['Escape', 'Esc'], ['F1'], ['F2'], ['F3'], ['F4'], ['F5'], ['F10']],
  [['Backquote', '`'], ['Digit1', '1'], ['Digit2', '2'], ['Digit3', '3'], ['Digit4', '4'], ['Digit5', '5'],
   ['Digit6', '6'], ['Digit7', '7'], ['Digit8', '8'], ['Digit9', '9'], ['Digit0', '0'], ['Minus', '-'],
   ['Equal', '='], ['Backspace', '⌫', 1.5]],
  [['Tab', 'Tab', 1.5], ['KeyQ', 'Q'], ['KeyW', 'W'], ['KeyE', 'E'], ['KeyR', 'R'], ['KeyT', 'T'], ['KeyY', 'Y'],
   ['KeyU', 'U'], ['KeyI', 'I'], ['KeyO', 'O'], ['KeyP', 'P'], ['BracketLeft', '['], ['BracketRight', ']'],
   ['Backslash', '\\']],
  [['KeyA', 'A'], ['KeyS', 'S'], ['KeyD', 'D'], ['KeyF', 'F'], ['KeyG', 'G'], ['KeyH', 'H'], ['KeyJ', 'J'],
   ['KeyK', 'K'], ['KeyL', 'L'], ['Semicolon', ';'], ['Quote', "'"], ['Enter', 'Enter', 2]],
  [['ShiftLeft', 'Shift', 2], ['KeyZ', 'Z'], ['KeyX', 'X'], ['KeyC', 'C'], ['KeyV', 'V'], ['KeyB', 'B'],
   ['KeyN', 'N'], ['KeyM', 'M'], ['Comma', ','], ['Period', '.'], ['Slash', '/'], ['ArrowUp', '↑']],
  [['ControlLeft', 'Ctrl', 1.5], ['AltLeft', 'Alt', 1.5], ['Space', '', 6], ['Home'], ['End'], ['PageUp', 'PgUp'],
   ['ArrowLeft', '←'], ['ArrowDown', '↓'], ['ArrowRight', '→']],
];

const LATCHING = new Set(['ShiftLeft', 'ControlLeft', 'AltLeft']);

// Builds the keys into container; send(code, down) gives each press and release.
function TouchKEYBOARD(container, send) {
  const latched = new Set();
  const buttons = new Map();

  function unlatch(code) {
    latched.delete(code);
    buttons.get(code).classList.remove('latched');
    send(code, false);
  }

  function press(code) {
    if (LATCHING.has(code)) {
      if (latched.has(code)) return unlatch(code);
      latched.add(code);
      buttons.get(code).classList.add('latched');
      return send(code, true);
    }
    buttons.get(code).classList.add('down');
    send(code, true);
  }

  function release(code) {
    if (LATCHING.has(code)) return;
    buttons.get(code).classList.remove('down');
    send(code, false);
    for (const modifier of [...latched]) unlatch(modifier);
  }

  for (const row of TOUCH_ROWS) {
    const line = document.createElement('div');
    line.className = 'touch-row';
    for (const [code, label = code, width = 1] of row) {
      const key = document.createElement('button');
      key.type = 'button';
      key.className = 'touch-key';
      key.dataset.code = code;
      key.textContent = label;
      key.setAttribute('aria-label', label || code);
      key.style.flexGrow = width;
      buttons.set(code, key);
      let down = false;
      const start = (event) => {
        event.preventDefault();
        if (down) return;
        down = true;
        press(code);
      };
      const end = (event) => {
        event.preventDefault();
        if (!down) return;
        down = false;
        release(code);
      };
      // A touch's own events, and the mouse's for a desktop that asked for
      // the keys; a touch cancels the mouse events the browser would copy.
      key.addEventListener('touchstart', start, { passive: false });
      key.addEventListener('touchend', end);
      key.addEventListener('touchcancel', end);
      key.addEventListener('mousedown', start);
      key.addEventListener('mouseup', end);
      key.addEventListener('mouseleave', (event) => { if (down) end(event); });
      line.appendChild(key);
    }
    container.appendChild(line);
  }
  return { latched: () => [...latched] };
}

if (typeof module !== 'undefined') module.exports = { TOUCH_ROWS, LATCHING };
