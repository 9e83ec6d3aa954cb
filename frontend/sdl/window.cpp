// The desktop back end. Host events are taken at the machine's poll, at
// most once a millisecond, and handed to the session; the display is
// presented from there at most once per display refresh, so the emulated
// CPU runs flat out in between. In kept time the same happens at every
// slice of emulated time, after sleeping until the host clock has caught
// up. The window opens at the first display switch: the help page and
// start-up failures go to the terminal without one.
#include "frontend/sdl/sdl.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "frontend/pace.h"
#include "frontend/render.h"
#include "frontend/screenshot.h"
#include "frontend/sdl/audio.h"
#include "frontend/sdl/keymap.h"
#include "frontend/session.h"
#include "frontend/slots.h"
#include "platform/hostlink.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"

namespace {

// A VGA monitor showed 640x400 and 320x200 alike on a 4:3 tube; this is
// that picture at scale 1.
constexpr int BASE_W = 640, BASE_H = 480;
// Frames presented a second: no more than the display refreshes, and no
// more than 60 however fast it refreshes, so presenting costs the machine little.
constexpr int MOST_FRAMES = 60;

struct TexturePLACE {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
};

SdlOPTIONS Options;
SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
TexturePLACE Picture;  // the display at its own size
TexturePLACE Sharp;    // the display enlarged by whole pixels
ShownDISPLAY Display;
uint64_t LastFRAME = 0;
uint64_t FramesPerSECOND = MOST_FRAMES;

// The window title: the machine's name, a status the host keeps there, and
// for a few seconds a notice of what a host key or a dropped file did; while
// a slot key is held the slots in its place, and until the first host key
// the keys a newcomer needs.
constexpr uint64_t NOTICE_MS = 4000;
constexpr const char* FIRST_HINT =
    "F10: console, F11: full screen, F12: screenshot, Shift+F11/F12: save/restore (zavemu --help: all keys)";
std::string TitleSTATUS, TitleNOTICE, TitlePICK;
uint64_t NoticeUNTIL = 0;
bool HintSHOWN = true;

void ShowTITLE() {
  if (!Window) return;
  std::string title = "Zavik-128";
  if (!TitleSTATUS.empty()) title += " - " + TitleSTATUS;
  if (!TitlePICK.empty()) title += " - " + TitlePICK;
  else if (!TitleNOTICE.empty()) title += " - " + TitleNOTICE;
  if (HintSHOWN) title += std::string(" - ") + FIRST_HINT;
  SDL_SetWindowTitle(Window, title.c_str());
}

void ExpireNOTICE(uint64_t now) {
  if (TitleNOTICE.empty() || now < NoticeUNTIL) return;
  TitleNOTICE.clear();
  ShowTITLE();
}

[[noreturn]] void CannotOPEN(const char* what) {
  std::fprintf(stderr, "zavemu: cannot open %s: %s\n(zavemu --headless runs without a window)\n", what,
               SDL_GetError());
  std::exit(1);
}

// A scale the display cannot hold would ask for a window of gigabytes:
// it is cut to the largest that fits. A display that gives no size
// allows any scale.
int WindowSCALE() {
  SDL_Rect desktop;
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) return std::max(Options.scale, 1);
  const int fits = std::max(1, std::min(desktop.w / BASE_W, desktop.h / BASE_H));
  if (Options.scale == 0) return fits;
  if (Options.scale <= fits) return Options.scale;
  std::fprintf(stderr, "zavemu: --scale %d does not fit the %dx%d display: using %d\n", Options.scale,
               desktop.w, desktop.h, fits);
  return fits;
}

// With no display SDL falls back to drivers that draw nowhere; take them
// only when asked for by name, as the tests do.
bool InvisibleDRIVER() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr && driver &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void OpenWINDOW() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) CannotOPEN("the display");
  if (InvisibleDRIVER()) {
    SDL_SetError("no display was found");
    CannotOPEN("the display");
  }
  const int scale = WindowSCALE();
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (Options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  Window = SDL_CreateWindow("Zavik-128", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, BASE_W * scale,
                            BASE_H * scale, flags);
  if (!Window) CannotOPEN("a window");
  // No vsync: presenting must never hold the emulated CPU up.
  Renderer = SDL_CreateRenderer(Window, -1, 0);
  if (!Renderer) CannotOPEN("a renderer");
  SDL_SetWindowMinimumSize(Window, BASE_W / 2, BASE_H / 2);
  // Characters come from the keyboard model's US layout, not from the host's input method.
  SDL_StopTextInput();
  SessionSHIFT(ShiftBITS(SDL_GetModState()));
  SDL_DisplayMode display{};
  if (SDL_GetWindowDisplayMode(Window, &display) == 0 && display.refresh_rate > 0)
    FramesPerSECOND = static_cast<uint64_t>(std::min(display.refresh_rate, MOST_FRAMES));
  AudioOPEN();
  if (KeptHZ != 0) TitleSTATUS = PaceTEXT();
  ShowTITLE();
}

bool FitTEXTURE(TexturePLACE& place, int w, int h, int access, SDL_ScaleMode scaling) {
  if (place.texture && place.w == w && place.h == h) return true;
  if (place.texture) SDL_DestroyTexture(place.texture);
  place.texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, access, w, h);
  place.w = w;
  place.h = h;
  if (place.texture) SDL_SetTextureScaleMode(place.texture, scaling);
  return place.texture != nullptr;
}

// The largest 4:3 rectangle in the middle of the window; the rest stays black.
SDL_Rect PictureRECT() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(Renderer, &w, &h);
  const int fit_w = std::min(w, h * 4 / 3), fit_h = fit_w * 3 / 4;
  return {(w - fit_w) / 2, (h - fit_h) / 2, fit_w, fit_h};
}

int WholeTIMES(int to, int from) { return std::max(1, (to + from - 1) / from); }

// The display is first enlarged by whole pixels to at least the picture's
// size, then smoothed down to it: the 5:6 stretch of 640x400 to 4:3 gives
// every font row the same height and keeps the edges sharp.
void DrawPICTURE() {
  const SDL_Rect rect = PictureRECT();
  const int sharp_w = Picture.w * WholeTIMES(rect.w, Picture.w);
  const int sharp_h = Picture.h * WholeTIMES(rect.h, Picture.h);
  const bool sharp = FitTEXTURE(Sharp, sharp_w, sharp_h, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear) &&
                     SDL_SetRenderTarget(Renderer, Sharp.texture) == 0;
  if (sharp) {
    SDL_RenderCopy(Renderer, Picture.texture, nullptr, nullptr);
    SDL_SetRenderTarget(Renderer, nullptr);
  }
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, sharp ? Sharp.texture : Picture.texture, nullptr, &rect);
  SDL_RenderPresent(Renderer);
}

// Draws only when the display or the window changed.
void ShowDISPLAY() {
  if (!Window || !DisplayFRESH(Display, SDL_GetTicks64())) return;
  const RgbIMAGE& image = Display.image;
  if (!FitTEXTURE(Picture, image.width, image.height, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest)) return;
  SDL_UpdateTexture(Picture.texture, nullptr, image.pixels.data(), image.width * int(sizeof(uint32_t)));
  DrawPICTURE();
  DisplaySHOWN(Display);
}

void ToggleFULLSCREEN() {
  const bool full = (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Display.stale = true;
}

// F11 and F12 belong to the host, with or without Shift, Ctrl or Alt: the
// machine sees neither their press nor their release, only the modifier's
// own. (Ctrl+Alt with an F key is the desktop's: it changes the console.)
enum class HostMOD { NONE, SHIFT, CTRL, ALT, CTRL_SHIFT, ALT_SHIFT };

struct HostKEY {
  SDL_Scancode key;
  HostMOD mod;
  void (*act)();
};

// The debugger takes the stop at the machine's next poll; without one the
// title says how to get it.
void StopMACHINE() {
  if (!StopACCEPTED()) {
    SdlNOTICE("Ctrl+F12 stops into the debugger: start with --debug");
    return;
  }
  RequestSTOP();
  SdlNOTICE("stopped: the debugger's prompt is on the terminal");
}

void AskSAVE() { SessionASK(HostACTION::SAVE, Options.state); }
void AskRESTORE() { SessionASK(HostACTION::RESTORE, Options.state); }
void AskSHOT() { SessionASK(HostACTION::SHOT); }
void AskWARP() { SessionASK(HostACTION::WARP); }
void AskRESET() { SessionASK(HostACTION::RESET); }
// Held: the machine runs backwards until F11 goes up.
bool Rewinding = false;
void AskREWIND() {
  Rewinding = true;
  SessionRewindKEY(true);
}

// F11 going up ends a rewind, whatever was released first; the machine then
// goes on with the modifiers held now, not those of its past.
void EndREWIND() {
  if (!Rewinding) return;
  Rewinding = false;
  SessionRewindKEY(false);
  SessionSHIFT(ShiftBITS(SDL_GetModState()));
}

void ToggleMUTE() {
  AudioSetMUTED(!AudioMUTED());
  if (AudioMUTED()) SdlNOTICE("sound off (Alt+F11 turns it on; --audio records on)");
  else SdlNOTICE("sound on, volume " + std::to_string(AudioVolumeOF()) + "%");
}

// The window's own picture, as large as its whole scale: not the
// machine's moment in the queue but what the user sees now, so it is
// written at once and a recording does not hold it.
void AspectSHOT() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(Renderer, &w, &h);
  const int scale = std::max(1, std::min(w / ASPECT_W, h / ASPECT_H));
  const std::string name = ShotNAME("-4x3");
  std::string why;
  SessionTELL(WriteAspectPNG(name, scale, why) ? "4:3 screenshot saved as " + name
                                               : "cannot write the screenshot " + name + ": " + why);
}

std::string Thousands(size_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// The clipboard typed into the machine behind the keys before it; Esc
// cuts it off (CutPASTE).
void PasteCLIPBOARD() {
  char* text = SDL_HasClipboardText() ? SDL_GetClipboardText() : nullptr;
  const std::string clipboard = text ? text : "";
  SDL_free(text);
  if (clipboard.empty()) return SdlNOTICE("the clipboard holds no text to paste");
  const PasteCOUNT count = SessionPASTE(clipboard);
  std::string said = "pasting " + Thousands(count.typed) + " characters (Esc cuts it off)";
  if (count.skipped) said += ", " + Thousands(count.skipped) + " skipped: no key types them";
  if (count.left_out) said += ", " + Thousands(count.left_out) + " left out: a paste types at most " + Thousands(PASTE_MOST);
  SdlNOTICE(said);
}

// Shift+F11 and Shift+F12 held pick a slot: a digit saves to it or restores
// it (0, the automatic save, restores only); let go without one, they save
// or restore the state file. The title lists the slots meanwhile.
struct SlotPICK {
  SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
  bool picked = false;
};
SlotPICK Pick;
// Keys a pick or a cut-off paste took: their releases are kept from the machine too.
std::vector<SDL_Scancode> Taken;

void ShowPICK() {
  const bool save = Pick.key == SDL_SCANCODE_F11;
  const std::string list = SlotLIST(!save);
  TitlePICK = std::string(save ? "1-9 saves to a slot" : "0-9 restores a slot") + " (" +
              (list.empty() ? "all empty" : list) + "); let go: " + (save ? "save " : "restore ") + Options.state;
  ShowTITLE();
}

void PickSAVE() {
  Pick = {SDL_SCANCODE_F11, false};
  ShowPICK();
}

void PickRESTORE() {
  Pick = {SDL_SCANCODE_F12, false};
  ShowPICK();
}

void EndPICK() {
  Pick = {};
  TitlePICK.clear();
  ShowTITLE();
}

// Each host key has its line in HostKeyLINES (below), which --help prints.
constexpr HostKEY HostKEYS[] = {
    {SDL_SCANCODE_F11, HostMOD::NONE, ToggleFULLSCREEN},
    {SDL_SCANCODE_F11, HostMOD::CTRL, AskWARP},
    {SDL_SCANCODE_F12, HostMOD::NONE, AskSHOT},
    {SDL_SCANCODE_F11, HostMOD::SHIFT, PickSAVE},
    {SDL_SCANCODE_F12, HostMOD::SHIFT, PickRESTORE},
    {SDL_SCANCODE_F12, HostMOD::CTRL, StopMACHINE},
    {SDL_SCANCODE_F11, HostMOD::ALT, ToggleMUTE},
    {SDL_SCANCODE_F12, HostMOD::ALT, PasteCLIPBOARD},
    {SDL_SCANCODE_F11, HostMOD::CTRL_SHIFT, AskRESET},
    {SDL_SCANCODE_F12, HostMOD::CTRL_SHIFT, AspectSHOT},
    {SDL_SCANCODE_F11, HostMOD::ALT_SHIFT, AskREWIND},
};

HostMOD ModOF(uint16_t sdl_mod) {
  if ((sdl_mod & KMOD_CTRL) && (sdl_mod & KMOD_SHIFT)) return HostMOD::CTRL_SHIFT;
  if ((sdl_mod & KMOD_ALT) && (sdl_mod & KMOD_SHIFT)) return HostMOD::ALT_SHIFT;
  if (sdl_mod & KMOD_CTRL) return HostMOD::CTRL;
  if (sdl_mod & KMOD_SHIFT) return HostMOD::SHIFT;
  if (sdl_mod & KMOD_ALT) return HostMOD::ALT;
  return HostMOD::NONE;
}

bool HotKEY(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code != SDL_SCANCODE_F11 && code != SDL_SCANCODE_F12) return false;
  if (key.type == SDL_KEYUP && code == SDL_SCANCODE_F11) EndREWIND();
  if (key.type != SDL_KEYDOWN || key.repeat) return true;
  for (const HostKEY& host : HostKEYS)
    if (host.key == code && host.mod == ModOF(key.keysym.mod)) {
      HintSHOWN = false;
      ShowTITLE();
      host.act();
    }
  return true;
}

int DigitOF(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return code - SDL_SCANCODE_1 + 1;
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return code - SDL_SCANCODE_KP_1 + 1;
  if (code == SDL_SCANCODE_0 || code == SDL_SCANCODE_KP_0) return 0;
  return -1;
}

bool TakeKEY(SDL_Scancode code) {
  Taken.push_back(code);
  return true;
}

// The release of a key that a pick or a paste's cut took.
bool TakenUP(const SDL_KeyboardEvent& key) {
  if (key.type != SDL_KEYUP) return false;
  const auto taken = std::find(Taken.begin(), Taken.end(), key.keysym.scancode);
  if (taken == Taken.end()) return false;
  Taken.erase(taken);
  return true;
}

// While a slot key is held: its digits, and the key's release.
bool PickKEY(const SDL_KeyboardEvent& key) {
  if (Pick.key == SDL_SCANCODE_UNKNOWN) return false;
  const SDL_Scancode code = key.keysym.scancode;
  const bool save = Pick.key == SDL_SCANCODE_F11;
  if (code == Pick.key && key.type == SDL_KEYUP) {
    if (!Pick.picked) save ? AskSAVE() : AskRESTORE();
    EndPICK();
    return true;
  }
  const int digit = DigitOF(code);
  if (digit < 0 || key.type != SDL_KEYDOWN) return false;
  if (!key.repeat) SessionASK(save ? HostACTION::SLOT_SAVE : HostACTION::SLOT_RESTORE, std::to_string(digit));
  Pick.picked = true;
  return key.repeat || TakeKEY(code);
}

// Esc while a paste is being typed drops the rest of it, and no more.
bool CutPASTE(const SDL_KeyboardEvent& key) {
  if (key.type != SDL_KEYDOWN || key.keysym.scancode != SDL_SCANCODE_ESCAPE || SessionPasteLEFT() == 0) return false;
  SdlNOTICE("paste cut off: " + Thousands(SessionPasteDROP()) + " characters not typed");
  return TakeKEY(SDL_SCANCODE_ESCAPE);
}

// The event carries the modifiers as they were at this key, even when
// several events arrive in one batch.
void FoldKEY(const SDL_KeyboardEvent& key) {
  if (TakenUP(key) || PickKEY(key) || CutPASTE(key) || HotKEY(key)) return;
  const uint8_t scan = Set1SCAN(key.keysym.scancode);
  if (scan == 0) return;
  const uint8_t bits = ShiftBITS(key.keysym.mod);
  const bool down = key.type == SDL_KEYDOWN;
  if ((scan & SCAN_BREAK) && !down) return SessionSHIFT(bits);  // Pause sends nothing when released
  SessionKEY(down && !(scan & SCAN_BREAK), scan & 0x7F, bits);
}

// A program file dropped on the window starts at once; one the loader
// refuses leaves the machine as it was.
void FoldDROP(SDL_DropEvent& drop) {
  if (drop.type == SDL_DROPFILE && drop.file) SessionASK(HostACTION::DROP, drop.file);
  SDL_free(drop.file);
}

void FoldEVENT(SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: SessionQUIT(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: FoldKEY(event.key); break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT: FoldDROP(event.drop); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SessionSHIFT(ShiftBITS(SDL_GetModState()));
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && Pick.key != SDL_SCANCODE_UNKNOWN) EndPICK();
      Display.stale = true;
      break;
    case SDL_RENDER_TARGETS_RESET: Display.stale = true; break;
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED: AudioEVENT(event.adevice); break;
    default: break;
  }
}

void FoldPENDING() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) FoldEVENT(event);
}

// Until the next change of the cursor's blink, the only change of an idle display.
uint32_t MsToBLINK() { return static_cast<uint32_t>(BLINK_MS - SDL_GetTicks64() % BLINK_MS); }

void Pump() {
  if (Window) FoldPENDING();
}

// At most once per display refresh.
void Poll() {
  if (!Window) return;
  const uint64_t now = SDL_GetTicks64();
  const uint64_t frame = now * FramesPerSECOND / 1000;
  if (frame == LastFRAME) return;
  LastFRAME = frame;
  ExpireNOTICE(now);
  ShowDISPLAY();
}

// Kept time: the tone changes go to the sound, whose device sets the pace
// a little where its clock drifts, and the host clock catches up.
void Pace(uint64_t cycle) {
  AudioHORIZON(cycle);
  if (!KeptWARP()) PaceLEAN(AudioLEAN());
  if (const int64_t wait = PaceWAIT(cycle, HostNS())) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
  if (PaceMEASURE(cycle, HostNS())) SdlSTATUS(PaceTEXT());
}

uint64_t ClockMS() { return SDL_GetTicks64(); }

// Presents the display, then waits up to ms for an event; true if one came.
bool WaitEVENT(uint32_t ms, SDL_Event& event) {
  ExpireNOTICE(SDL_GetTicks64());
  ShowDISPLAY();
  return SDL_WaitEventTimeout(&event, static_cast<int>(std::min(ms, MsToBLINK()))) != 0;
}

// Without a window no key can ever come: a key wait ends the machine.
uint64_t Wait() {
  if (!Window) {
    RequestQUIT();
    return 0;
  }
  const uint64_t since = SDL_GetTicks64();
  SDL_Event event;
  while (!WaitEVENT(static_cast<uint32_t>(BLINK_MS), event)) continue;
  FoldEVENT(event);
  FoldPENDING();
  return SDL_GetTicks64() - since;
}

void Sleep(unsigned ms) {
  if (!Window) SDL_Delay(ms);
  SDL_Event event;
  const uint64_t until = SDL_GetTicks64() + ms;
  for (uint64_t now = SDL_GetTicks64(); Window && now < until && !HostQUIT(); now = SDL_GetTicks64())
    if (WaitEVENT(static_cast<uint32_t>(until - now), event)) FoldEVENT(event);
}

void Mode(int) {
  if (!Window) OpenWINDOW();
  Display.stale = true;
  ShowDISPLAY();
}

void DropTEXTURE(TexturePLACE& place) {
  if (place.texture) SDL_DestroyTexture(place.texture);
  place = {};
}

}  // namespace

// One line for each row of HostKEYS, and for the keys a held slot key takes.
constexpr HostKeyLINE HostKeyLINES[] = {
    {"F11", "full screen on and off"},
    {"Shift+F11", "save the machine state to the --state file (zavemu.state)"},
    {"Shift+F11 held, 1-9", "save the machine state to that slot (the title lists them while held)"},
    {"Ctrl+F11", "with --speed: switch between that speed and full speed"},
    {"Alt+F11", "sound off and on again (the --audio recording goes on)"},
    {"Ctrl+Shift+F11", "reset: the machine starts again at F800h, RAM kept"},
    {"Alt+Shift+F11 held", "rewind: the machine runs backwards through its history (--history), silent"},
    {"F12", "screenshot (PNG) of the display as the machine draws it, 320x200 or 640x400"},
    {"Shift+F12", "restore the machine state from the --state file"},
    {"Shift+F12 held, 0-9", "restore that slot; 0: the automatic save of the last session"},
    {"Ctrl+F12", "stop the machine into the debugger's prompt (with --debug)"},
    {"Alt+F12", "paste: type the clipboard's text into the machine (Esc cuts it off)"},
    {"Ctrl+Shift+F12", "screenshot of the window's 4:3 picture at its whole scale"},
};

std::span<const HostKeyLINE> SdlKeyLINES() { return HostKeyLINES; }

void SdlSTATUS(const std::string& status) {
  TitleSTATUS = status;
  ShowTITLE();
}

void SdlNOTICE(const std::string& notice) {
  TitleNOTICE = notice;
  NoticeUNTIL = SDL_GetTicks64() + NOTICE_MS;
  ShowTITLE();
}

void SdlSTART(const SdlOPTIONS& options) {
  Options = options;
  TitleSTATUS.clear();
  TitleNOTICE.clear();
  TitlePICK.clear();
  HintSHOWN = true;
  Pick = {};
  Taken.clear();
  AudioVOLUME(options.volume);
  AudioSetMUTED(false);
  // A window opened again in the same process draws and takes events afresh.
  Display = {};
  LastFRAME = NoticeUNTIL = 0;
  FramesPerSECOND = MOST_FRAMES;
  Rewinding = false;
  SessionSTART({.pump = Pump,
                .poll = Poll,
                .pace = Pace,
                .wait = Wait,
                .sleep = Sleep,
                .present = ShowDISPLAY,
                .mode = Mode,
                .tone = AudioTONE,
                .edge = AudioEDGE,
                .bell = AudioBELL,
                .status = SdlSTATUS,
                .notice = SdlNOTICE,
                .now_ms = ClockMS});
}

void SdlSTOP() {
  AudioCLOSE();
  DropTEXTURE(Sharp);
  DropTEXTURE(Picture);
  if (Renderer) SDL_DestroyRenderer(Renderer);
  if (Window) SDL_DestroyWindow(Window);
  Renderer = nullptr;
  Window = nullptr;
  SDL_Quit();
}
