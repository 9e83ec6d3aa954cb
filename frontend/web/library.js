// The machine's imports (frontend/web/imports.h), each handed to the page
// object that page.js sets up before the machine starts.
mergeInto(LibraryManager.library, {
  PageInputPEEK: function() { return ZavPAGE.inputPeek(); },
  PageInputPATH: function(path, size) { stringToUTF8(ZavPAGE.inputPath(), path, size); },
  PageInputTAKE: function() { ZavPAGE.inputTake(); },
  PagePRESENT: function(rgba, width, height) {
    ZavPAGE.present(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
  PageSHOT: function(rgba, width, height) {
    ZavPAGE.shot(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
  PageTONE: function(hz) { ZavPAGE.tone(hz); },
  PageBELL: function() { ZavPAGE.bell(); },
  PageSTATUS: function(text) { ZavPAGE.speedShown(UTF8ToString(text)); },
  PageNOTICE: function(text) { ZavPAGE.machineSaid(UTF8ToString(text)); },
  PageClockHZ: function() { return ZavPAGE.clockHz(); },
  PageFullSPEED: function() { return ZavPAGE.fullSpeed ? 1 : 0; },
  PageCpuMODEL: function() { return ZavPAGE.model === '8080' ? 1 : 0; },
  PageHistorySECONDS: function() { return ZavPAGE.historySeconds; },
  PageStartSTATE: function(path, size) {
    var file = ZavPAGE.startFile('state');
    if (file) stringToUTF8(file, path, size);
    return file ? 1 : 0;
  },
  PageStartRUN: function(path, size) {
    var file = ZavPAGE.startFile('run');
    if (file) stringToUTF8(file, path, size);
    return file ? 1 : 0;
  },
  PageKEEP: function(path, size) {
    var file = ZavPAGE.keepWanted();
    if (file) stringToUTF8(file, path, size);
    return file ? 1 : 0;
  },
  PageKEPT: function(done) { ZavPAGE.kept(done !== 0); },
  PageSTARTED: function(resumed) { ZavPAGE.machineStarted(resumed !== 0); },
  PageACTED: function(action, done, path) { ZavPAGE.acted(action, done !== 0, UTF8ToString(path)); },
  PageSTOPPED: function(status) { ZavPAGE.stopped(status); },
  PageNextFRAME: function() {
    return Asyncify.handleSleep(function(wakeUp) { ZavPAGE.nextFrame(wakeUp); });
  },
  PageWaitINPUT: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) { ZavPAGE.waitInput(ms, wakeUp); });
  },
});
