// The slots' host actions: each save writes the state and then its picture
// beside it, each through a new file renamed over the old one.
#include "frontend/slots.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "frontend/keytape.h"
#include "frontend/screenshot.h"
#include "frontend/session.h"
#include "memory/memory.h"
#include "platform/files.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/wholefile.h"
#include "state/state.h"
#include "video/video.h"

namespace fs = std::filesystem;

namespace {

// A relative XDG directory is to be ignored, as if it were not set.
fs::path StateHOME() {
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return fs::path(home) / ".local" / "state";
  return FromSTART("zavemu-state");
}

std::string SlotNAME(int slot) { return slot == 0 ? "auto" : "slot" + std::to_string(slot); }
std::string PicturePATH(const std::string& state) { return fs::path(state).replace_extension(".png").string(); }

// The machine's screen, also while the console hides it: then drawn from
// RAM into the frame and the frame put back as it was.
RgbIMAGE MachinePICTURE() {
  RgbIMAGE image;
  if (DisplayMODE() == MODE_GRAPHICS) {
    RenderDISPLAY(image, false);
    return image;
  }
  std::vector<uint8_t> frame(FrameBUF, FrameBUF + sizeof FrameBUF);
  void (*const pending)() = PendingREDRAW;
  Refresh();
  image.width = FRAME_W;
  image.height = FRAME_H;
  image.pixels.reserve(sizeof FrameBUF);
  for (uint8_t pixel : FrameBUF) image.pixels.push_back(VgaPALETTE[pixel & 0x0F]);
  std::copy(frame.begin(), frame.end(), FrameBUF);
  PendingREDRAW = pending;
  return image;
}

// A picture only shows the slot: one that cannot be written leaves the
// state saved, and the message says so.
bool WritePICTURE(const std::string& path) {
  std::string png, why;
  return EncodePNG(ResizedIMAGE(MachinePICTURE(), THUMB_W, THUMB_H), png) &&
         WriteREPLACING(path, png.data(), png.size(), why);
}

bool MakeFOLDER(std::string& error) {
  std::error_code why;
  fs::create_directories(SlotFOLDER(), why);
  if (!why) return true;
  error = "cannot make the slots' folder " + SlotFOLDER() + ": " + why.message();
  return false;
}

// The state, then its picture; what was done is said by the caller, with
// a word where the picture could not be written.
bool SaveSLOT(int slot, std::string& said) {
  const std::string path = SlotPATH(slot);
  std::string error;
  if (!MakeFOLDER(error) || !StateSAVE(path, error)) return SessionTELL(error), false;
  if (!WritePICTURE(PicturePATH(path))) said += " (its picture could not be written)";
  return true;
}

// The replay of a recording saves and restores in its own directory, so
// that it never writes over the user's slots.
bool SlotSAVE(int slot) {
  TapeSTEP(SessionAT(), "save", SlotNAME(slot) + ".state");
  std::string said;
  if (!SaveSLOT(slot, said)) return false;
  SessionTELL("machine state saved to slot " + std::to_string(slot) + said);
  return true;
}

bool SlotRESTORE(int slot) {
  TapeSTEP(SessionAT(), "restore", SlotNAME(slot) + ".state");
  const std::string when = SlotWHEN(slot), name = slot ? "slot " + std::to_string(slot) : "the automatic save";
  if (when.empty()) return SessionTELL(name + " is empty"), false;
  std::string error;
  if (!StateRESTORE(SlotPATH(slot), error)) return SessionTELL(error), false;
  SessionTELL("machine state restored from " + name + " of " + when);
  return true;
}

void KeepPREVIOUS() {
  const std::string now = SlotPATH(0), before = (fs::path(SlotFOLDER()) / "auto-previous.state").string();
  std::rename(now.c_str(), before.c_str());
  std::rename(PicturePATH(now).c_str(), PicturePATH(before).c_str());
}

// The host lets go of its keys as the session ends (the Esc that ended it
// is still down): the next session starts with none held.
bool AutoSAVE() {
  if (!(KbdSCAN() & SCAN_BREAK)) KbdSETSCAN(KbdSCAN() | SCAN_BREAK);
  KbdSETSHIFT(0);
  KeepPREVIOUS();
  std::string said;
  if (!SaveSLOT(0, said)) return false;
  SessionTELL("machine state saved in " + SlotPATH(0) + said + "; zavemu --resume goes on from it");
  return true;
}

int SlotNUMBER(const std::string& text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : -1; }

uint32_t ImagesCRC() {
  uLong crc = crc32(0, Z_NULL, 0);
  crc = crc32(crc, BufROM, ROM_SIZE);
  return static_cast<uint32_t>(crc32(crc, BufDISK, DISK_SIZE));
}

}  // namespace

std::string SlotFOLDER() {
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", ImagesCRC());
  return (StateHOME() / "zavemu" / crc).string();
}

std::string SlotPATH(int slot) { return (fs::path(SlotFOLDER()) / (SlotNAME(slot) + ".state")).string(); }

std::string SlotWHEN(int slot) {
  struct stat file {};
  if (stat(SlotPATH(slot).c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return "";
  const std::time_t now = std::time(nullptr);
  std::tm then{}, today{};
  localtime_r(&file.st_mtime, &then);
  localtime_r(&now, &today);
  const char* format = "%d %b %Y";
  if (then.tm_year == today.tm_year) format = then.tm_yday == today.tm_yday ? "today %H:%M" : "%d %b %H:%M";
  char text[32];
  std::strftime(text, sizeof text, format, &then);
  return text;
}

std::string SlotLIST(bool with_auto) {
  std::string list;
  for (int slot = with_auto ? 0 : 1; slot <= SLOT_MOST; ++slot) {
    const std::string when = SlotWHEN(slot);
    if (when.empty()) continue;
    if (!list.empty()) list += ", ";
    list += (slot ? std::to_string(slot) : std::string("0 auto")) + " " + when;
  }
  return list;
}

bool ActSLOT(HostACTION action, const std::string& slot) {
  const int number = SlotNUMBER(slot);
  switch (action) {
    case HostACTION::SLOT_SAVE:
      if (number >= 1) return SlotSAVE(number);
      SessionTELL("slot 0 is the automatic save, written as the session ends");
      return false;
    case HostACTION::SLOT_RESTORE:
      if (number >= 0) return SlotRESTORE(number);
      SessionTELL("no slot " + slot);
      return false;
    case HostACTION::AUTOSAVE: return AutoSAVE();
    default: return false;
  }
}
