// The page's host actions on files: machine states in the page's file
// system, which the page keeps in the browser's storage and offers as
// downloads, and the kept state it resumes from after a reload. Its
// screenshots are made by the browser, which has its own PNG encoder.
#include <cstdio>
#include <string>

#include "frontend/keytape.h"
#include "frontend/session.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"
#include "state/state.h"

namespace {

bool Ready = false;

bool Acted(PageACTION action, bool done, const std::string& path) {
  PageACTED(action, done, path.c_str());
  return done;
}

}  // namespace

bool ActSAVE(const std::string& path) {
  TapeSTEP(SessionAT(), "save", path);
  std::string error;
  if (!StateSAVE(path, error)) return SessionTELL(error), Acted(PAGE_SAVE, false, path);
  SessionTELL("machine state saved");
  return Acted(PAGE_SAVE, true, path);
}

bool ActRESTORE(const std::string& path) {
  TapeSTEP(SessionAT(), "restore", path);
  std::string error;
  if (!StateRESTORE(path, error)) return SessionTELL(error), Acted(PAGE_RESTORE, false, path);
  SessionTELL("machine state restored");
  return Acted(PAGE_RESTORE, true, path);
}

bool ActSHOT(const std::string&) {
  SessionTELL("the page makes its screenshots itself");
  return false;
}

void KeepREADY(bool ready) { Ready = ready; }

// The machine as it stands, for the page to resume from after a reload,
// when the page asks for it: taken where the machine hands the thread over,
// between runs or in the console, where a state may be taken (the page's
// script cannot call in then: its call would share the machine's stack).
// It is no step of the session, whose replay it does not change.
void KeepTURN() {
  char path[1024];
  if (!Ready || !PageKEEP(path, sizeof path)) return;
  std::string error;
  const bool kept = StateSAVE(path, error);
  if (!kept) std::fprintf(stderr, "zavemu: %s\n", error.c_str());
  PageKEPT(kept);
}

bool ActSLOT(HostACTION, const std::string&) {
  SessionTELL("the page keeps its states with its own buttons, not in slots");
  return false;
}
