// The machine's imports (frontend/web/imports.h), each handed to the page
// object that page.js sets up before the machine starts.
mergeInto(LibraryManager.library, {
  PageKeyPEEK: function() { return ZavPAGE.keyPeek(); },
  PageKeyTAKE: function() { ZavPAGE.keyTake(); },
  PagePRESENT: function(rgba, width, height) {
    ZavPAGE.present(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
  PageSHOT: function(rgba, width, height) {
    ZavPAGE.shot(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
  },
  PageTONE: function(hz) { ZavPAGE.tone(hz); },
  PageBELL: function() { ZavPAGE.bell(); },
  PageFullSPEED: function() { return ZavPAGE.fullSpeed ? 1 : 0; },
  PageSTOPPED: function(status) { ZavPAGE.stopped(status); },
  PageNextFRAME: function() {
    return Asyncify.handleSleep(function(wakeUp) { ZavPAGE.nextFrame(wakeUp); });
  },
  PageWaitKEY: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) { ZavPAGE.waitKey(ms, wakeUp); });
  },
});
