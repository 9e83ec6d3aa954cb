// The page around the machine: the picture on the canvas, the keyboard, the
// speaker through Web Audio, program files added by the user, the page's
// equivalents of the desktop's host keys, and the speed control. The machine
// (zavemu.js) calls in through library.js; the page calls the machine only
// for what it shows (WebCLOCK, WebTextROW, WebSHOT, WebSCRIPT), never to make it run.
'use strict';

const ZavPAGE = (() => {
  const HOME = '/zavik';                 // the bundled files, and the picker's folder
  const KEY_DOWN = 0x100;
  const QUEUE_MAX = 256;                 // keys typed while the machine is stopped wait here
  const FILE_MAX = 1 << 20;              // a program file holds at most 64 KB of data
  const NOTICE_MS = 4000;
  const BASE_W = 640, BASE_H = 480;      // the 4:3 picture of a VGA monitor at scale 1
  const LEVEL = 0.15;                    // the speaker's loudness, as the desktop's
  const BELL_HZ = 896, BELL_S = 0.15;    // a PC BIOS beep

  const machine = document.getElementById('machine');
  const screen = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const sharp = document.createElement('canvas');
  const status = document.getElementById('status');
  const fullSpeedBox = document.getElementById('full-speed');

  const page = {
    fullSpeed: fullSpeedBox.checked,
    started: false,   // the machine has shown its display
    running: false,   // and has not ended
  };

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

  // ---- Keys: queued here, folded into the machine at its polls and waits.
  const queue = [], held = new Set();
  let keyWaiter = null;

  // A full queue drops presses, never releases, so no key stays down.
  function enqueue(event) {
    if (queue.length < QUEUE_MAX || !(event & KEY_DOWN)) queue.push(event);
    if (keyWaiter) keyWaiter();
  }
  page.keyPeek = () => (queue.length ? queue[0] : -1);
  page.keyTake = () => { queue.shift(); };

  function hostKey(code) {
    if (code === 'F11') toggleFullScreen();
    else saveScreenshot();
  }

  // F11 and F12 belong to the page, with or without Shift or Ctrl, as on
  // the desktop; the browser's own uses of the machine's keys are kept off
  // while the screen has the focus.
  screen.addEventListener('keydown', (event) => {
    if (IsHostKEY(event.code)) {
      event.preventDefault();
      if (!event.repeat && !event.shiftKey && !event.ctrlKey) hostKey(event.code);
      return;
    }
    const scan = Set1SCAN(event.code);
    if (!scan) return;
    event.preventDefault();
    // A repeat says the key is still down; while the machine has keys to
    // take, another would only pile up and run on after the key is let go.
    if (event.repeat && queue.length) return;
    if (scan < 0x80) held.add(scan);
    enqueue(scan | KEY_DOWN);
  });
  screen.addEventListener('keyup', (event) => {
    const scan = Set1SCAN(event.code);
    if (IsHostKEY(event.code) || !scan) return;
    event.preventDefault();
    held.delete(scan);
    enqueue(scan);
  });
  // A key let go elsewhere would stay down for the machine.
  screen.addEventListener('blur', () => {
    for (const scan of held) enqueue(scan);
    held.clear();
  });

  // The session as a key script timed in the headless clock, lasting until now.
  page.script = () => (page.started ? Module.UTF8ToString(Module._WebSCRIPT()) : '');

  // ---- Time: the machine hands the thread back and is resumed from here.
  page.nextFrame = (wake) => requestAnimationFrame(() => wake());
  page.waitKey = (ms, wake) => {
    const finish = () => {
      clearTimeout(timer);
      keyWaiter = null;
      Promise.resolve().then(wake);
    };
    const timer = setTimeout(finish, ms);
    keyWaiter = finish;
  };

  // ---- Picture: the display at its own size on the frame canvas, then
  // enlarged by whole pixels to at least the screen's size and smoothed down
  // to it, so that every row of the 5:6 stretch of 640x400 has the same
  // height and the edges stay sharp.
  const frameDraw = frame.getContext('2d');
  const sharpDraw = sharp.getContext('2d');
  const screenDraw = screen.getContext('2d', { alpha: false });

  // The largest 4:3 picture that fits, in whole multiples of 640x480 where it can.
  function pictureSize() {
    const ratio = window.devicePixelRatio || 1;
    const width = machine.clientWidth * ratio, height = machine.clientHeight * ratio;
    const scale = Math.floor(Math.min(width / BASE_W, height / BASE_H));
    if (scale >= 1) return { width: BASE_W * scale, height: BASE_H * scale, ratio };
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
      page.started = page.running = true;
      setLasting('Click the screen to type. F10 opens the monitor console.');
    }
  };
  new ResizeObserver(drawScreen).observe(machine);

  // ---- Host keys: full screen and screenshots.
  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    machine.requestFullscreen().then(() => {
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

  // ---- Program files: added to the picker's folder, never over another file.
  function cleanName(name) {
    const base = name.split(/[\\/]/).pop();
    if (!/\.zav$/i.test(base)) return { error: `${base} is not a .ZAV program file` };
    if (base.startsWith('.') || /[\x00-\x1f\x7f]/.test(base) || base.length > 255)
      return { error: `${JSON.stringify(base)} is not a usable file name` };
    return { name: base };
  }

  function freeName(name) {
    const dot = name.lastIndexOf('.');
    const stem = name.slice(0, dot), extension = name.slice(dot);
    let candidate = name;
    for (let n = 2; Module.FS.analyzePath(`${HOME}/${candidate}`).exists; ++n)
      candidate = `${stem}-${n}${extension}`;
    return candidate;
  }

  async function addFile(file) {
    const checked = cleanName(file.name);
    if (checked.error) return checked.error;
    if (file.size > FILE_MAX) return `${checked.name} is larger than a program file can be`;
    const data = new Uint8Array(await file.arrayBuffer());
    const name = freeName(checked.name);
    Module.FS.writeFile(`${HOME}/${name}`, data);
    return `Added ${name}: F10, then F5 lists it`;
  }

  page.addFiles = async (files) => {
    if (!page.running) return notice(page.started ? 'The machine has ended.' : 'The machine is not running yet.');
    const results = [];
    for (const file of files) {
      try {
        results.push(await addFile(file));
      } catch (error) {
        results.push(`${file.name} could not be read: ${error.message || error}`);
      }
    }
    if (results.length) notice(results.join('; '));
    screen.focus();
  };

  const fileInput = document.getElementById('add-files');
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

  // ---- Controls.
  fullSpeedBox.addEventListener('change', () => {
    page.fullSpeed = fullSpeedBox.checked;
    screen.focus();
  });
  document.getElementById('full-screen').addEventListener('click', toggleFullScreen);
  document.getElementById('screenshot').addEventListener('click', () => {
    saveScreenshot();
    screen.focus();
  });
  document.getElementById('save-script').addEventListener('click', () => {
    download(new Blob([page.script()], { type: 'text/plain' }), `${stamp()}.txt`);
    screen.focus();
  });

  page.stopped = (exitStatus) => {
    page.running = false;
    setLasting(exitStatus === 0 ? 'The machine has ended (Esc in the console). Reload the page to start it again.'
                                : `The machine has ended with status ${exitStatus}.`);
  };
  page.failed = (what) => {
    page.running = false;
    setLasting(`The machine has stopped: ${what}`);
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
};
