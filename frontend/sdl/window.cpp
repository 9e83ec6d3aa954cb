// The desktop back end. Host events are folded into the keyboard model at
// the CPU's poll, at most once a millisecond, and the display is presented
// from there at most once per display refresh, so the emulated CPU runs
// flat out in between. In kept time the same happens at every slice of
// emulated time, after sleeping until the host clock has caught up. The
// window opens at the first display switch: the help page and start-up
// failures go to the terminal without one.
#include "frontend/sdl/sdl.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/files.h"
#include "frontend/keytape.h"
#include "platform/kepttime.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "frontend/render.h"
#include "frontend/sdl/audio.h"
#include "frontend/sdl/keymap.h"
#include "frontend/screenshot.h"
#include "shell/shell.h"
#include "state/state.h"

namespace {

// A VGA monitor showed 640x400 and 320x200 alike on a 4:3 tube; this is
// that picture at scale 1.
constexpr int BASE_W = 640, BASE_H = 480;
// Frames presented a second: no more than the display refreshes, and no
// more than 60 however fast it refreshes, so presenting costs the machine little.
constexpr int MOST_FRAMES = 60;
// A VGA card turns the cursor on or off every 16 of its 70 frames a second.
constexpr uint64_t BLINK_MS = 16 * 1000 / 70;

struct TexturePLACE {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
};

SdlOPTIONS Options;
SDL_Window* Window = nullptr;
SDL_Renderer* Renderer = nullptr;
TexturePLACE Picture;  // the display at its own size
TexturePLACE Sharp;    // the display enlarged by whole pixels
RgbIMAGE Image, Shown;
bool Stale = true;     // the window must be drawn again even if the display is unchanged
uint64_t LastPOLL = 0, LastFRAME = 0;
uint64_t FramesPerSECOND = MOST_FRAMES;
uint64_t LastCYCLE = 0;  // where kept time was at the last slice

// The headless back end's clock, kept here too: one millisecond a poll (in
// kept time, each emulated millisecond), a delay's length, and at least one
// more at each key wait that ends. Host events reach the machine only at
// those moments, each at a time the headless run also comes to at the same
// point of the machine's run, so a recorded session replays exactly. FoldAT
// is the time of the moment now; SliceMS the emulated milliseconds at the
// last slice.
uint64_t SessionMS = 0, FoldAT = 0, SliceMS = 0;

// The host's own modifier state, at a window's opening or its focus.
void SetSHIFT(uint8_t bits) {
  TapeSHIFT(FoldAT, bits);
  KbdSETSHIFT(bits);
}

// The window title: the machine's name, a status the host keeps there, and
// for a few seconds a notice of what a host key or a dropped file did.
constexpr uint64_t NOTICE_MS = 4000;
std::string TitleSTATUS, TitleNOTICE;
uint64_t NoticeUNTIL = 0;

void ShowTITLE() {
  if (!Window) return;
  std::string title = "Zavik-128";
  if (!TitleSTATUS.empty()) title += " - " + TitleSTATUS;
  if (!TitleNOTICE.empty()) title += " - " + TitleNOTICE;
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
  SetSHIFT(ShiftBITS(SDL_GetModState()));
  SDL_DisplayMode display{};
  if (SDL_GetWindowDisplayMode(Window, &display) == 0 && display.refresh_rate > 0)
    FramesPerSECOND = static_cast<uint64_t>(std::min(display.refresh_rate, MOST_FRAMES));
  AudioOPEN();
  if (KeptHZ != 0) SdlSTATUS(PaceTEXT());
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

bool CursorON() { return DisplayMODE() == MODE_TEXT && SDL_GetTicks64() / BLINK_MS % 2 == 0; }

// Draws only when the display or the window changed, so an idle console costs nothing.
void ShowDISPLAY() {
  if (!Window) return;
  RenderDISPLAY(Image, CursorON());
  if (!Stale && Image.width == Shown.width && Image.pixels == Shown.pixels) return;
  if (!FitTEXTURE(Picture, Image.width, Image.height, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest))
    return;
  SDL_UpdateTexture(Picture.texture, nullptr, Image.pixels.data(), Image.width * int(sizeof(uint32_t)));
  DrawPICTURE();
  std::swap(Image, Shown);
  Stale = false;
}

std::string ShotNAME() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "zavemu-%Y%m%d-%H%M%S", &local);
  std::string name = FromSTART(std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(name); ++n)
    name = FromSTART(std::string(stamp) + "-" + std::to_string(n) + ".png");
  return name;
}

// Said in the window's title as well as on the terminal, which the user
// of a window may not be looking at.
void SaveSCREENSHOT() {
  const std::string name = ShotNAME();
  TapeSTEP(FoldAT, "shot", std::filesystem::path(name).filename().string());  // the replay writes beside itself
  const std::string notice = WriteDisplayPNG(name) ? "screenshot saved as " + name
                                                   : "cannot write the screenshot " + name;
  std::fprintf(stderr, "zavemu: %s\n", notice.c_str());
  SdlNOTICE(notice);
}

// A message on standard error, and in the title for a while.
void Tell(const std::string& message) {
  std::fprintf(stderr, "zavemu: %s\n", message.c_str());
  SdlNOTICE(message);
}

void SaveMACHINE() {
  TapeSTEP(FoldAT, "save", Options.state);
  std::string error;
  if (StateSAVE(FromSTART(Options.state), error)) Tell("machine state saved to " + Options.state);
  else Tell(error);
}

void RestoreMACHINE() {
  TapeSTEP(FoldAT, "restore", Options.state);
  std::string error;
  if (StateRESTORE(FromSTART(Options.state), error)) Tell("machine state restored from " + Options.state);
  else Tell(error);
}

// A program file dropped on the window starts at once; one the loader
// refuses leaves the machine as it was.
void DropFILE(const std::string& path) {
  TapeSTEP(FoldAT, "drop", path);
  std::string message;
  if (StartFILE(path, message) == 0) Tell("started " + std::filesystem::path(path).filename().string());
  else Tell(message);
}

int64_t HostNS() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ToggleWARP() {
  if (KeptHZ == 0) {
    SdlNOTICE("Ctrl+F11 warps only when a speed is kept (--speed MHZ)");
    return;
  }
  SetWARP(!KeptWARP(), LastCYCLE, HostNS());
  SdlSTATUS(PaceTEXT());
}

void ToggleFULLSCREEN() {
  const bool full = (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(Window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Stale = true;
}

// F11 and F12 belong to the host, with or without Shift or Ctrl: the machine
// sees neither their press nor their release, only the modifier's own.
enum class HostMOD { NONE, SHIFT, CTRL };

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

constexpr HostKEY HostKEYS[] = {
    {SDL_SCANCODE_F11, HostMOD::NONE, ToggleFULLSCREEN},
    {SDL_SCANCODE_F11, HostMOD::CTRL, ToggleWARP},
    {SDL_SCANCODE_F12, HostMOD::NONE, SaveSCREENSHOT},
    {SDL_SCANCODE_F11, HostMOD::SHIFT, SaveMACHINE},
    {SDL_SCANCODE_F12, HostMOD::SHIFT, RestoreMACHINE},
    {SDL_SCANCODE_F12, HostMOD::CTRL, StopMACHINE},
};

HostMOD ModOF(uint16_t sdl_mod) {
  if (sdl_mod & KMOD_CTRL) return HostMOD::CTRL;
  if (sdl_mod & KMOD_SHIFT) return HostMOD::SHIFT;
  return HostMOD::NONE;
}

bool HotKEY(const SDL_KeyboardEvent& key) {
  const SDL_Scancode code = key.keysym.scancode;
  if (code != SDL_SCANCODE_F11 && code != SDL_SCANCODE_F12) return false;
  if (key.type != SDL_KEYDOWN || key.repeat) return true;
  for (const HostKEY& host : HostKEYS)
    if (host.key == code && host.mod == ModOF(key.keysym.mod)) host.act();
  return true;
}

// The event carries the modifiers as they were at this key, even when
// several events arrive in one batch.
void FoldKEY(const SDL_KeyboardEvent& key) {
  if (HotKEY(key)) return;
  const uint8_t scan = Set1SCAN(key.keysym.scancode);
  if (scan == 0) return;
  const uint8_t bits = ShiftBITS(key.keysym.mod);
  const bool down = key.type == SDL_KEYDOWN;
  if ((scan & SCAN_BREAK) && !down) return SetSHIFT(bits);  // Pause sends nothing when released
  const bool press = down && !(scan & SCAN_BREAK);
  TapeKEY(FoldAT, press, scan & 0x7F, bits);
  KbdSETSHIFT(bits);
  if (press) KeyDOWN(scan);
  else KeyUP(scan);
}

void FoldDROP(SDL_DropEvent& drop) {
  if (drop.type == SDL_DROPFILE && drop.file) DropFILE(drop.file);
  SDL_free(drop.file);
}

void EndSESSION() {
  TapeEND(FoldAT);
  RequestQUIT();
}

void FoldEVENT(SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: EndSESSION(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: FoldKEY(event.key); break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT: FoldDROP(event.drop); break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetSHIFT(ShiftBITS(SDL_GetModState()));
      Stale = true;
      break;
    case SDL_RENDER_TARGETS_RESET: Stale = true; break;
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

void TakeEVENTS() {
  if (!Window) return;
  const uint64_t now = SDL_GetTicks64();
  if (now == LastPOLL) return;
  LastPOLL = now;
  FoldPENDING();
  const uint64_t frame = now * FramesPerSECOND / 1000;
  if (frame != LastFRAME) {
    LastFRAME = frame;
    ExpireNOTICE(now);
    ShowDISPLAY();
  }
}

void Pump() {
  FoldAT = ++SessionMS;
  TakeEVENTS();
}

// The headless clock moves with emulated time in kept time. A slice still
// in the millisecond of the last moment takes no events: the headless run
// would have taken them at that moment already.
bool SliceCLOCK(uint64_t cycle) {
  const uint64_t ms = cycle * 1000 / KeptHZ;
  const bool moved = ms > SliceMS;
  if (moved) SessionMS += ms - SliceMS;
  SliceMS = ms;
  FoldAT = SessionMS;
  return moved;
}

// Kept time: the tone changes go to the sound, whose device sets the pace
// a little where its clock drifts, the host clock catches up, then events
// and the display are taken as at the CPU's poll.
void Slice(uint64_t cycle) {
  LastCYCLE = cycle;
  AudioHORIZON(cycle);
  if (!KeptWARP()) PaceLEAN(AudioLEAN());
  if (const int64_t wait = PaceWAIT(cycle, HostNS())) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
  if (SliceCLOCK(cycle)) TakeEVENTS();
  if (PaceMEASURE(cycle, HostNS())) SdlSTATUS(PaceTEXT());
}

uint64_t ClockMS() { return SDL_GetTicks64(); }

// Presents the display, then waits up to ms for an event; true if one came.
bool WaitEVENT(uint32_t ms, SDL_Event& event) {
  ExpireNOTICE(SDL_GetTicks64());
  ShowDISPLAY();
  return SDL_WaitEventTimeout(&event, static_cast<int>(std::min(ms, MsToBLINK()))) != 0;
}

void FoldFROM(SDL_Event& event) {
  FoldEVENT(event);
  FoldPENDING();
}

// Without a window no key can ever come: a key wait ends the machine. The
// clock moves on at least 1 ms, so that the headless run, which jumps to
// the next recorded event, cannot take this one at the moment before.
void Wait() {
  if (!Window) {
    RequestQUIT();
    return;
  }
  const uint64_t since = SDL_GetTicks64();
  SDL_Event event;
  while (!WaitEVENT(static_cast<uint32_t>(BLINK_MS), event)) continue;
  SessionMS += std::max<uint64_t>(1, SDL_GetTicks64() - since);
  FoldAT = SessionMS;
  FoldFROM(event);
}

// Events that come during the delay count at its end: the headless run takes
// them within the same delay, and nothing in the machine looks in between.
void Sleep(unsigned ms) {
  FoldAT = SessionMS + ms;
  if (!Window) SDL_Delay(ms);
  SDL_Event event;
  const uint64_t until = SDL_GetTicks64() + ms;
  for (uint64_t now = SDL_GetTicks64(); Window && now < until && !HostQUIT(); now = SDL_GetTicks64())
    if (WaitEVENT(static_cast<uint32_t>(until - now), event)) FoldFROM(event);
  SessionMS += ms;
}

void Mode(int) {
  if (!Window) OpenWINDOW();
  Stale = true;
  ShowDISPLAY();
}

void DropTEXTURE(TexturePLACE& place) {
  if (place.texture) SDL_DestroyTexture(place.texture);
  place = {};
}

}  // namespace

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
  SessionMS = FoldAT = SliceMS = 0;
  // A window opened again in the same process draws and takes events afresh.
  Stale = true;
  LastPOLL = LastFRAME = LastCYCLE = NoticeUNTIL = 0;
  FramesPerSECOND = MOST_FRAMES;
  KbdRESET();
  KeepStartDIR();
  UseBACKEND({Pump, Wait, ShowDISPLAY, AudioTONE, AudioBELL, Sleep, Mode, Slice, AudioEDGE, ClockMS});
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
