// The page around the machine: the picture on the canvas, the keyboard and
// the keys on the screen, the speaker through Web Audio, program files and
// machine states kept in the browser, the page's equivalents of the
// desktop's host keys, and the speed and processor controls. The machine
// (zavemu.js) calls in through library.js; the page hands it input through
// one queue, which the machine takes in its turn, and otherwise calls it
// only for what it shows (WebCLOCK, WebCYCLES, WebTextROW, WebSHOT,
// WebSCRIPT), never to make it run or to change it: while the machine has
// handed the thread over, a call that did more would share its stack.
'use strict';

const ZavPAGE = (() => {
  const HOME = '/zavik';                 // the picker's folder: the visitor's files beside the bundled ones
  const STATES = '/states';              // machine states, out of the picker's sight
  const RESUME = `${STATES}/resume.state`;    // the machine as it stood, resumed after a reload
  const SAVED = `${STATES}/saved.state`;      // the Save state button's
  const TRANSFER = `${STATES}/transfer.state`; // on its way to a download, or from an upload
  const KEY_DOWN = 0x100, PAGE_ACTION = 0x1000, PAGE_SHIFT = 0x2000;
  const ACTION = { SAVE: 0, RESTORE: 1, RUN: 2, WARP: 3, CLOCK: 4, RESET: 5, REWIND: 6, HISTORY: 7 };  // as imports.h
  const QUEUE_MAX = 256;                 // keys typed while the machine is stopped wait here
  const FILE_MAX = 1 << 20;              // a program file holds at most 64 KB of data
  const STATE_MAX = 1 << 20;             // a state file holds at most about 300 KB
  const NOTICE_MS = 4000;
  const KEEP_MS = 2000;                  // how often the running machine is kept for a reload
  const FRAME_LATE_MS = 100;             // no animation frame that long: the page is hidden
  const BASE_W = 640, BASE_H = 480;      // the 4:3 picture of a VGA monitor at scale 1
  const LEVEL = 0.15;                    // the speaker's loudness, as the desktop's
  const BELL_HZ = 896, BELL_S = 0.15;    // a PC BIOS beep
  const MHZ_MIN = 0.1, MHZ_MAX = 100, MHZ_DEFAULT = 2;  // as the desktop's --speed
  // Seconds of the machine's time kept to go back in, as the desktop's
  // --history; a tab's memory holds less than a desktop's: at most about
  // 300 KB a second where a program changes all its memory all the time.
  const HISTORY_MAX = 600, HISTORY_DEFAULT = 60;

  const $ = (id) => document.getElementById(id);
  const machine = $('machine'), screen = $('screen'), frame = $('frame');
  const sharp = document.createElement('canvas');
  const status = $('status'), speed = $('speed');
  const fullSpeedBox = $('full-speed'), clockInput = $('clock'), modelSelect = $('cpu'), wholeBox = $('whole');
  const rewindButton = $('rewind'), historyInput = $('history');

  // The visitor's choices, kept for the next visit.
  const stored = (name, fallback) => {
    try { return localStorage.getItem(`zavemu.${name}`) ?? fallback; } catch { return fallback; }
  };
  const store = (name, value) => {
    try { localStorage.setItem(`zavemu.${name}`, String(value)); } catch { /* a private window keeps nothing */ }
  };
  const chosenMHz = (text) => {
    const mhz = Number(text);
    return Number.isFinite(mhz) ? Math.min(MHZ_MAX, Math.max(MHZ_MIN, mhz)) : MHZ_DEFAULT;
  };
  const chosenSeconds = (text) => {
    const seconds = Math.round(Number(text));
    return Number.isFinite(seconds) && String(text).trim() !== '' ? Math.min(HISTORY_MAX, Math.max(0, seconds))
                                                                   : HISTORY_DEFAULT;
  };

  const page = {
    started: false,   // the machine has shown its display
    running: false,   // it is past its start-up: states may be kept
    ended: false,     // it has stopped for good
    mhz: chosenMHz(stored('mhz', MHZ_DEFAULT)),
    fullSpeed: stored('warp', 'no') === 'yes',
    model: stored('cpu', 'zavik') === '8080' ? '8080' : 'zavik',
    historySeconds: chosenSeconds(stored('history', HISTORY_DEFAULT)),
    restarts: 0,      // runs of the machine ended since the page loaded
  };
  clockInput.value = page.mhz;
  fullSpeedBox.checked = page.fullSpeed;
  modelSelect.value = page.model;
  historyInput.value = page.historySeconds;
  wholeBox.checked = stored('whole', 'no') === 'yes';

  // ---- Status line: a lasting state, and for a few seconds a notice.
  let lasting = 'Loading…', noticeTimer = 0;
  function showStatus(text) { status.textContent = text; }
  function setLasting(text) {
    lasting = text;
    if (!noticeTimer) showStatus(text);
  }
  function notice(text) {
    clearTimeout(noticeTimer);
    showStatus(text);
    noticeTimer = setTimeout(() => { noticeTimer = 0; showStatus(lasting); }, NOTICE_MS);
  }
  page.speedShown = (text) => { speed.textContent = text; };
  page.machineSaid = (text) => notice(text.charAt(0).toUpperCase() + text.slice(1));

  // ---- Input: keys and host actions in one queue, which the machine takes
  // at its slices and waits, each in its turn.
  const queue = [], held = new Set();
  let inputWaiter = null, waitingAt = 0, rewindAt = 0;
  // The machine looks at the queue's length in its own memory before it calls out for input.
  function counted() {
    if (waitingAt) Module.HEAP32[waitingAt >> 2] = queue.length;
  }
  page.runtimeReady = () => {
    waitingAt = Module._WebInputWAITING();
    rewindAt = Module._WebRewindDOWN();
    counted();
  };

  function wake() {
    if (inputWaiter) inputWaiter();
  }
  // A full queue drops presses, never releases or actions, so no key stays down.
  function enqueue(code, path = '') {
    if (queue.length < QUEUE_MAX || !(code & KEY_DOWN) || code >= PAGE_ACTION) queue.push({ code, path });
    counted();
    wake();
  }
  function act(action, path = '') { enqueue(PAGE_ACTION + action, path); }
  page.inputPending = () => queue.length;
  page.inputPeek = () => (queue.length ? queue[0].code : -1);
  page.inputPath = () => (queue.length ? queue[0].path : '');
  page.inputTake = () => {
    queue.shift();
    counted();
  };

  function keyDown(scan) {
    if (scan < 0x80) held.add(scan);
    enqueue(scan | KEY_DOWN);
  }
  function keyUp(scan) {
    held.delete(scan);
    enqueue(scan);
  }

  // The host's modifiers as the page holds them, as the keyboard model's
  // shift-state bits: right Shift, left Shift, Ctrl, Alt.
  const SHIFT_BITS = [[0x36, 1], [0x2A, 2], [0x1D, 4], [0x38, 8]];
  const shiftBits = () => SHIFT_BITS.reduce((bits, [scan, bit]) => (held.has(scan) ? bits | bit : bits), 0);

  // ---- Rewind: while the key or the button is held the machine runs
  // backwards through its history at about the speed it ran, the picture
  // following, silent; once both are let go it goes on from there, with
  // the modifiers held now, and what came after is dropped. The press waits
  // its turn among the keys; the release reaches the machine at once,
  // through its memory, since it takes no input while it goes back.
  const rewindBy = new Set();
  page.rewinding = () => rewindBy.size > 0;
  function holdRewind(by, down) {
    if (down === rewindBy.has(by)) return;
    const before = rewindBy.size > 0;
    if (down) rewindBy.add(by);
    else rewindBy.delete(by);
    const now = rewindBy.size > 0;
    if (now === before) return;
    rewindButton.classList.toggle('down', now);
    if (rewindAt) Module.HEAP32[rewindAt >> 2] = now ? 1 : 0;
    if (now && !page.historySeconds) notice('No history is kept: set History above 0 s to go back.');
    else if (now) act(ACTION.REWIND);
    else enqueue(PAGE_SHIFT + shiftBits());
  }

  // Host keys, as on the desktop, each with the modifiers held with it: F11
  // full screen, F12 a screenshot, Alt+Shift+F11 held a rewind.
  const HOST_KEYS = [
    { code: 'F11', mods: '', act: () => toggleFullScreen() },
    { code: 'F12', mods: '', act: () => saveScreenshot() },
    { code: 'F11', mods: 'alt+shift', act: () => holdRewind('key', true) },
  ];
  const modsOF = (event) => [event.ctrlKey && 'ctrl', event.altKey && 'alt', event.shiftKey && 'shift']
                                .filter(Boolean).join('+');

  // F11 and F12 belong to the page, with any modifiers, as on the desktop;
  // the browser's own uses of the machine's keys are kept off while the
  // screen has the focus.
  screen.addEventListener('keydown', (event) => {
    if (IsHostKEY(event.code)) {
      event.preventDefault();
      if (event.repeat) return;
      const host = HOST_KEYS.find((key) => key.code === event.code && key.mods === modsOF(event));
      if (host) host.act();
      return;
    }
    const scan = Set1SCAN(event.code);
    if (!scan) return;
    event.preventDefault();
    // A repeat says the key is still down; while the machine has keys to
    // take, another would only pile up and run on after the key is let go.
    if (event.repeat && queue.length) return;
    keyDown(scan);
  });
  screen.addEventListener('keyup', (event) => {
    // F11 going up ends a rewind, whatever was released first.
    if (event.code === 'F11') holdRewind('key', false);
    const scan = Set1SCAN(event.code);
    if (IsHostKEY(event.code) || !scan) return;
    event.preventDefault();
    keyUp(scan);
  });
  // A key let go elsewhere would stay down for the machine.
  screen.addEventListener('blur', () => {
    for (const scan of held) enqueue(scan);
    held.clear();
    holdRewind('key', false);
  });

  // The session as a key script timed in the headless clock, lasting until now.
  page.script = () => (page.started ? Module.UTF8ToString(Module._WebSCRIPT()) : '');

  // ---- Time: the machine hands the thread back and is resumed from here.
  // A hidden page gets no animation frames, and a frame asked for before
  // the page was hidden comes only once it is shown again: a timer stands in.
  page.nextFrame = (resume) => {
    let done = false;
    const go = () => {
      if (done) return;
      done = true;
      cancelAnimationFrame(frameId);
      clearTimeout(timer);
      resume();
    };
    const frameId = requestAnimationFrame(go);
    const timer = setTimeout(go, FRAME_LATE_MS);
  };
  page.waitInput = (ms, resume) => {
    const finish = () => {
      clearTimeout(timer);
      inputWaiter = null;
      Promise.resolve().then(resume);
    };
    const timer = setTimeout(finish, ms);
    inputWaiter = finish;
  };
  page.clockHz = () => page.mhz * 1e6;

  // ---- Picture: the display at its own size on the frame canvas, then
  // enlarged by whole pixels to at least the screen's size and smoothed down
  // to it, so that every row of the 5:6 stretch of 640x400 has the same
  // height and the edges stay sharp. The screen's canvas counts device
  // pixels, so the picture is as sharp on a high-density screen.
  const frameDraw = frame.getContext('2d');
  const sharpDraw = sharp.getContext('2d');
  const screenDraw = screen.getContext('2d', { alpha: false });

  // The largest 4:3 picture that fits, or with the option the largest whole
  // multiple of 640x480 that does.
  function pictureSize() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(machine.clientWidth * ratio), height = Math.floor(machine.clientHeight * ratio);
    const scale = Math.floor(Math.min(width / BASE_W, height / BASE_H));
    if (wholeBox.checked && scale >= 1) return { width: BASE_W * scale, height: BASE_H * scale, ratio };
    const fit = Math.max(4, Math.floor(Math.min(width, height * 4 / 3) / 4) * 4);
    return { width: fit, height: fit * 3 / 4, ratio };
  }

  function drawScreen() {
    if (!frame.width) return;
    const size = pictureSize();
    if (screen.width !== size.width || screen.height !== size.height) {
      screen.width = size.width;
      screen.height = size.height;
      screen.style.width = `${size.width / size.ratio}px`;
      screen.style.height = `${size.height / size.ratio}px`;
    }
    const sharpWidth = frame.width * Math.ceil(size.width / frame.width);
    const sharpHeight = frame.height * Math.ceil(size.height / frame.height);
    if (sharp.width !== sharpWidth || sharp.height !== sharpHeight) {
      sharp.width = sharpWidth;
      sharp.height = sharpHeight;
    }
    sharpDraw.imageSmoothingEnabled = false;
    sharpDraw.drawImage(frame, 0, 0, sharp.width, sharp.height);
    screenDraw.imageSmoothingEnabled = true;
    screenDraw.imageSmoothingQuality = 'low';
    screenDraw.drawImage(sharp, 0, 0, screen.width, screen.height);
  }

  page.present = (rgba, width, height) => {
    if (frame.width !== width || frame.height !== height) {
      frame.width = width;
      frame.height = height;
    }
    frameDraw.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
    drawScreen();
    if (!page.started) {
      page.started = true;
      page.firstFrameMs = performance.now();
      setLasting('Click the screen to type. F10 opens the monitor console.');
    }
  };
  new ResizeObserver(drawScreen).observe(machine);
  // A move to a screen of another density changes no size the observer sees.
  const watchDensity = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      drawScreen();
      watchDensity();
    }, { once: true });
  };
  watchDensity();
  wholeBox.addEventListener('change', () => {
    store('whole', wholeBox.checked ? 'yes' : 'no');
    drawScreen();
    screen.focus();
  });

  // ---- Host keys: full screen and screenshots. With the keys on the
  // screen shown, full screen keeps them (and the controls) below the picture.
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    const whole = !$('touch-keys').hidden;
    (whole ? document.documentElement : machine).requestFullscreen().then(() => {
      // Esc then reaches the machine; holding it leaves full screen.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
      screen.focus();
    }, () => notice('The browser refused full screen.'));
  }

  let lastShot = null;
  page.shot = (rgba, width, height) => { lastShot = { rgba, width, height }; };
  // What the screen shows, cursor hidden: the desktop's screenshot and the headless dump.
  page.display = () => {
    Module._WebSHOT();
    return lastShot;
  };

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  function stamp() {
    const now = new Date(), two = (n) => String(n).padStart(2, '0');
    return `zavemu-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}` +
           `-${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  }

  function saveScreenshot() {
    if (!page.started) return;
    const shot = page.display();
    const canvas = document.createElement('canvas');
    canvas.width = shot.width;
    canvas.height = shot.height;
    canvas.getContext('2d').putImageData(
        new ImageData(new Uint8ClampedArray(shot.rgba.buffer), shot.width, shot.height), 0, 0);
    const name = `${stamp()}.png`;
    canvas.toBlob((blob) => {
      if (!blob) return notice('The screenshot could not be made.');
      download(blob, name);
      notice(`Screenshot saved as ${name}`);
    }, 'image/png');
  }

  page.textRows = () => {
    const rows = [];
    for (let row = 1; row <= 25; ++row) {
      const at = Module._WebTextROW(row);
      rows.push(String.fromCharCode(...Module.HEAPU8.subarray(at, at + 80)).replace(/ +$/, ''));
    }
    return rows;
  };
  page.clock = () => Module._WebCLOCK();
  page.cycles = () => Module._WebCYCLES();

  // ---- Sound: started by the first gesture, as browsers require.
  let audio = null, toneHz = 0;

  function startAudio() {
    if (!audio) {
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) return;
      const context = new AudioContextType();
      const master = new GainNode(context, { gain: LEVEL });
      const analyser = new AnalyserNode(context, { fftSize: 2048 });
      master.connect(analyser).connect(context.destination);
      audio = { context, master, analyser, tone: null };
      playTone();
    }
    if (audio.context.state === 'suspended') audio.context.resume();
  }
  window.addEventListener('pointerdown', startAudio, true);
  window.addEventListener('touchstart', startAudio, true);
  window.addEventListener('keydown', startAudio, true);

  // Each start plays the square wave from the start of its high half.
  function playTone() {
    if (audio.tone) audio.tone.stop();
    audio.tone = null;
    if (!toneHz) return;
    audio.tone = new OscillatorNode(audio.context, { type: 'square', frequency: toneHz });
    audio.tone.connect(audio.master);
    audio.tone.start();
  }

  page.tone = (hz) => {
    toneHz = hz;
    if (audio) playTone();
  };
  let bells = 0;
  page.bell = () => {
    ++bells;
    if (!audio) return;
    const beep = new OscillatorNode(audio.context, { type: 'square', frequency: BELL_HZ });
    beep.connect(audio.master);
    beep.start();
    beep.stop(audio.context.currentTime + BELL_S);
  };
  // The audio graph as it stands: the context's state, the tone's frequency,
  // the loudest sample now passing the analyser, and the bells rung so far.
  page.audioState = () => {
    if (!audio) return { context: 'none', toneHz: 0, peak: 0, bells };
    const samples = new Float32Array(audio.analyser.fftSize);
    audio.analyser.getFloatTimeDomainData(samples);
    return {
      context: audio.context.state,
      toneHz: audio.tone ? audio.tone.frequency.value : 0,
      peak: samples.reduce((peak, s) => Math.max(peak, Math.abs(s)), 0),
      bells,
    };
  };

  // ---- The browser's storage: the page's folder and its states live in
  // IndexedDB, read back before the machine starts and written after each
  // change. Writes never overlap: one asked for meanwhile follows.
  let syncing = false, syncAgain = false, syncedAt = 0;
  function persist() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, (error) => {
      syncing = false;
      if (error) notice(`The browser did not keep the page's files: ${error.message || error}`);
      else syncedAt = performance.now();
      if (syncAgain) {
        syncAgain = false;
        persist();
      }
    });
  }
  page.persisted = () => !syncing && !syncAgain && syncedAt > 0;

  const exists = (path) => Module.FS.analyzePath(path).exists;

  // The machine as it stands, for the next load of the page: every few
  // seconds and when the page is hidden, at the machine's next turn.
  let keepAsked = false;
  page.keptAt = 0;  // the machine's clock at the last state kept
  page.keepWanted = () => {
    if (!keepAsked || !page.running || page.ended) return '';
    keepAsked = false;
    return RESUME;
  };
  page.kept = (done) => {
    if (!done) return;
    page.keptAt = page.clock();
    persist();
  };
  const askKeep = () => {
    keepAsked = true;
    wake();
  };
  setInterval(askKeep, KEEP_MS);
  document.addEventListener('visibilitychange', () => { if (document.hidden) askKeep(); });

  // What the machine starts from: the kept machine, unless the visitor reset
  // it or the page's address names a program, which starts afresh.
  const wanted = new URLSearchParams(location.search).get('run');
  page.startFile = (what) => {
    if (what === 'state') return !wanted && exists(RESUME) ? RESUME : '';
    if (page.restarts > 0 || !wanted) return '';
    const name = wanted.split(/[\\/]/).pop();
    // Program files alone: the folder's listing holds . and .. too.
    const found = Module.FS.readdir(HOME).find((file) => /\.zav$/i.test(file) && file.toLowerCase() === name.toLowerCase());
    if (!found) {
      notice(`There is no program ${name} here: the bundled ones and those added can run.`);
      return '';
    }
    return found;
  };

  page.machineStarted = (resumed) => {
    page.running = true;
    if (page.restarts > 0) return;
    setLasting(`Click the screen to type. F10 opens the monitor console.${resumed ? ' Resumed where it was.' : ''}`);
  };

  // ---- Program files and states: files are added to the picker's folder,
  // never over another file; a program added starts at once, a state is
  // restored.
  function cleanName(name) {
    const base = name.split(/[\\/]/).pop();
    if (!/\.(zav|state)$/i.test(base)) return { error: `${base} is not a .ZAV program file or a machine state` };
    if (base.startsWith('.') || /[\x00-\x1f\x7f]/.test(base) || base.length > 255)
      return { error: `${JSON.stringify(base)} is not a usable file name` };
    return { name: base, state: /\.state$/i.test(base) };
  }

  function freeName(name) {
    const dot = name.lastIndexOf('.');
    const stem = name.slice(0, dot), extension = name.slice(dot);
    let candidate = name;
    for (let n = 2; exists(`${HOME}/${candidate}`); ++n) candidate = `${stem}-${n}${extension}`;
    return candidate;
  }

  // The message for the file, and what to start: { text, run } or { text,
  // restore }. A program is named from the machine's folder, as a replay of
  // the session finds it beside itself.
  async function addFile(file) {
    const checked = cleanName(file.name);
    if (checked.error) return { text: checked.error };
    if (file.size > (checked.state ? STATE_MAX : FILE_MAX))
      return { text: `${checked.name} is larger than a ${checked.state ? 'machine state' : 'program file'} can be` };
    const data = new Uint8Array(await file.arrayBuffer());
    if (checked.state) {
      Module.FS.writeFile(TRANSFER, data);
      return { text: `Restoring ${checked.name}`, restore: TRANSFER };
    }
    const name = freeName(checked.name);
    Module.FS.writeFile(`${HOME}/${name}`, data);
    return { text: `Added ${name}`, run: name };
  }

  page.addFiles = async (files) => {
    if (page.ended || !page.started) return notice(page.ended ? 'The machine has stopped.' : 'The machine is not running yet.');
    const results = [];
    let start = null;
    for (const file of files) {
      try {
        const result = await addFile(file);
        results.push(result.text);
        if (!start && (result.run || result.restore)) start = result;
      } catch (error) {
        results.push(`${file.name} could not be read: ${error.message || error}`);
      }
    }
    persist();
    if (start && start.run) act(ACTION.RUN, start.run);
    if (start && start.restore) act(ACTION.RESTORE, start.restore);
    if (results.length) notice(results.join('; '));
    screen.focus();
  };

  const fileInput = $('add-files');
  fileInput.addEventListener('change', async () => {
    await page.addFiles([...fileInput.files]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    page.addFiles([...event.dataTransfer.files]);
  });

  // A state saved or restored: kept in the browser, offered as a download.
  page.acted = (action, done, path) => {
    if (action === ACTION.SAVE && done) {
      if (path === TRANSFER) {
        download(new Blob([Module.FS.readFile(TRANSFER)], { type: 'application/octet-stream' }), `${stamp()}.state`);
        Module.FS.unlink(TRANSFER);
      }
      persist();
    }
    if (action === ACTION.RESTORE && path === TRANSFER && exists(TRANSFER)) Module.FS.unlink(TRANSFER);
    if (action === ACTION.RESTORE && done) askKeep();
  };

  // ---- Controls.
  function control(id, what) {
    $(id).addEventListener('click', () => {
      what();
      screen.focus();
    });
  }
  fullSpeedBox.addEventListener('change', () => {
    page.fullSpeed = fullSpeedBox.checked;
    store('warp', page.fullSpeed ? 'yes' : 'no');
    act(ACTION.WARP);
    screen.focus();
  });
  clockInput.addEventListener('change', () => {
    page.mhz = chosenMHz(clockInput.value);
    clockInput.value = page.mhz;
    store('mhz', page.mhz);
    act(ACTION.CLOCK);
  });
  modelSelect.addEventListener('change', () => {
    page.model = modelSelect.value;
    store('cpu', page.model);
    reset(`The machine started again with the ${page.model === '8080' ? '8080 chip\'s' : 'Zavik-128\'s own'} flag rules.`);
    screen.focus();
  });

  // A run ends, and the machine starts again, without the kept state.
  let resetWhy = '';
  function reset(why) {
    if (!page.started || page.ended) return;
    resetWhy = why;
    page.running = false;
    act(ACTION.RESET);
  }
  control('reset', () => reset('The machine was reset.'));
  control('save-state', () => act(ACTION.SAVE, SAVED));
  control('restore-state', () => {
    if (exists(SAVED)) act(ACTION.RESTORE, SAVED);
    else notice('No state has been saved yet.');
  });
  control('download-state', () => act(ACTION.SAVE, TRANSFER));

  // The Rewind button, held by a mouse, a pen or a finger: the pointer is
  // kept, so a finger that slides off still lets it go where it lifts.
  rewindButton.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    rewindButton.setPointerCapture(event.pointerId);
    holdRewind('button', true);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    rewindButton.addEventListener(type, () => {
      if (!rewindBy.has('button')) return;
      holdRewind('button', false);
      screen.focus();
    });
  }
  rewindButton.addEventListener('contextmenu', (event) => event.preventDefault());
  historyInput.addEventListener('change', () => {
    page.historySeconds = chosenSeconds(historyInput.value);
    historyInput.value = page.historySeconds;
    store('history', page.historySeconds);
    act(ACTION.HISTORY);
  });
  control('full-screen', toggleFullScreen);
  control('screenshot', saveScreenshot);
  control('save-script', () => download(new Blob([page.script()], { type: 'text/plain' }), `${stamp()}.txt`));

  // ---- The keys on the screen: shown on a touch screen, and on request.
  const touch = $('touch-keys');
  page.touchKeys = TouchKEYBOARD(touch, (code, down) => {
    const scan = Set1SCAN(code);
    if (down) keyDown(scan);
    else keyUp(scan);
  });
  function showKeys(shown) {
    touch.hidden = !shown;
    $('keys').setAttribute('aria-pressed', String(shown));
    store('keys', shown ? 'yes' : 'no');
  }
  const touchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  showKeys(stored('keys', touchScreen ? 'yes' : 'no') === 'yes');
  control('keys', () => showKeys(touch.hidden));

  // ---- Runs of the machine. Esc in the console ends a run, as on the
  // desktop; a page has no prompt to go back to, so a new one starts.
  page.stopped = (exitStatus) => {
    page.running = false;
    if (exists(RESUME)) Module.FS.unlink(RESUME);
    persist();
    if (exitStatus === 0) {
      ++page.restarts;
      notice(resetWhy || 'Esc ended the run: the machine has started again.');
      resetWhy = '';
      return;
    }
    page.ended = true;
    setLasting(`The machine has stopped with status ${exitStatus}.`);
  };
  page.failed = (what) => {
    page.running = false;
    page.ended = true;
    setLasting(`The machine has stopped: ${what}`);
  };

  // The page's folders come back from the browser's storage before the machine starts.
  page.mount = () => {
    const FS = Module.FS;
    for (const dir of [HOME, STATES]) {
      FS.mkdir(dir);
      FS.mount(FS.filesystems.IDBFS, {}, dir);
    }
    Module.addRunDependency('kept-files');
    FS.syncfs(true, (error) => {
      if (error) notice(`The browser's storage could not be read: files and states will not be kept.`);
      Module.removeRunDependency('kept-files');
    });
  };

  if (typeof WebAssembly !== 'object') setLasting('This browser cannot run WebAssembly, which the machine needs.');
  else if (location.protocol === 'file:') setLasting('Open the page over HTTP: browsers load no WebAssembly from a file: address.');
  screen.focus();
  return page;
})();

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onAbort: (what) => ZavPAGE.failed(what),
  preRun: [() => ZavPAGE.mount()],
  onRuntimeInitialized: () => ZavPAGE.runtimeReady(),
};
