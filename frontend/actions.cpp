// The desktop's host actions on files: machine states and screenshots.
#include <filesystem>
#include <string>

#include "frontend/keytape.h"
#include "frontend/screenshot.h"
#include "frontend/session.h"
#include "platform/files.h"
#include "state/state.h"

bool ActSAVE(const std::string& path) {
  // The step is taped before the save is tried, so a save that fails is taped too, with the path
  // as it was given.
  TapeSTEP(SessionAT(), "save", path);
  std::string error;
  if (!StateSAVE(FromSTART(path), error)) return SessionTELL(error), false;
  SessionTELL("machine state saved to " + path);
  return true;
}

bool ActRESTORE(const std::string& path) {
  TapeSTEP(SessionAT(), "restore", path);
  std::string error;
  if (!StateRESTORE(FromSTART(path), error)) return SessionTELL(error), false;
  SessionTELL("machine state restored from " + path);
  return true;
}

// The replay writes its screenshot beside itself.
bool ActSHOT(const std::string& path) {
  // An empty path asks ShotNAME for a name, which is used as it comes.
  const std::string name = path.empty() ? ShotNAME() : FromSTART(path);
  // The tape gets the bare file name: /tmp/a.png is taped as a.png, whatever directory the picture
  // itself goes to.
  TapeSTEP(SessionAT(), "shot", std::filesystem::path(name).filename().string());
  std::string why;
  const bool written = WriteDisplayPNG(name, why);
  SessionTELL(written ? "screenshot saved as " + name : "cannot write the screenshot " + name + ": " + why);
  return written;
}
