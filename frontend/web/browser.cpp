// The browser back end. The machine runs inside the page's own thread, so
// every wait hands the thread back to the browser (Asyncify unwinds the
// stack and rewinds it when the frame or the input comes): when its kept
// clock is ahead of the host's, while the console waits for a key, and
// during a delay. The display is presented each time the browser gets the
// thread, so it shows exactly the machine's state of that moment.
//
// The page always keeps time: its speed control is the clock in MHz, and
// full speed is the warp of the desktop's Ctrl+F11.
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "frontend/history.h"
#include "frontend/host.h"
#include "frontend/keytape.h"
#include "frontend/pace.h"
#include "frontend/render.h"
#include "frontend/session.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "platform/textscreen.h"

namespace {

constexpr const char* SCRIPT_PATH = "/tmp/session.txt";  // the session's key script, in the page's memory
constexpr size_t PATH_MOST = 1024;

ShownDISPLAY Display;
std::vector<uint8_t> Rgba;

// The speaker as the machine last set it; the page hears of it once per
// frame, so that a program switching it in a tight loop costs nothing.
unsigned ToneHZ = 0, ToneSTARTS = 0;
unsigned HeardHZ = 0, HeardSTARTS = 0;

uint64_t Now() { return static_cast<uint64_t>(emscripten_get_now()); }

const uint8_t* RgbaOF(const RgbIMAGE& image) {
  Rgba.resize(image.pixels.size() * 4);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t rgb = image.pixels[i];
    Rgba[i * 4] = static_cast<uint8_t>(rgb >> 16);
    Rgba[i * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
    Rgba[i * 4 + 2] = static_cast<uint8_t>(rgb);
    Rgba[i * 4 + 3] = 0xFF;
  }
  return Rgba.data();
}

void HearTONE() {
  if (ToneHZ == HeardHZ && ToneSTARTS == HeardSTARTS) return;
  HeardHZ = ToneHZ;
  HeardSTARTS = ToneSTARTS;
  PageTONE(ToneHZ);
}

std::string InputPATH() {
  char path[PATH_MOST];
  PageInputPATH(path, sizeof path);
  return path;
}

// The rewind key or button as the page holds it, which the page writes
// here: the press comes in its turn among the keys, the release counts at
// once, also while the machine is going back and takes no other input.
int32_t RewindDOWN = 0;
bool RewindASKED = false;

void LookREWIND() {
  if (!RewindASKED || RewindDOWN) return;
  RewindASKED = false;
  SessionRewindKEY(false);
}

// A press let go before its turn came asks for nothing.
void AskREWIND() {
  if (!RewindDOWN) return;
  RewindASKED = true;
  SessionRewindKEY(true);
}

// A host action of the page, in its turn among the keys.
void Act(int action) {
  switch (action) {
    case PAGE_SAVE: SessionASK(HostACTION::SAVE, InputPATH()); break;
    case PAGE_RESTORE: SessionASK(HostACTION::RESTORE, InputPATH()); break;
    case PAGE_RUN: SessionASK(HostACTION::DROP, InputPATH()); break;
    case PAGE_WARP: SessionASK(HostACTION::WARP); break;
    case PAGE_CLOCK: SessionCLOCK(static_cast<uint32_t>(std::lround(PageClockHZ()))); break;
    case PAGE_RESET: SessionQUIT(); break;
    case PAGE_REWIND: AskREWIND(); break;
    case PAGE_HISTORY: KeepHISTORY(static_cast<unsigned>(PageHistorySECONDS())); break;
  }
}

// Each key handed to the running machine lasts at least as long as at full
// speed, a poll's 16,384 instructions, before the input after it follows, and
// so does the gap a release leaves: in kept time the session hands a key at
// each slice, a millisecond, which at 2 MHz is a few hundred instructions,
// and a program busy elsewhere (the monitor drawing the last character)
// would miss a tap, or a key typed twice, of a fast typist. The console
// takes its keys as they come.
bool Holding = false;
uint64_t HeldFROM = 0;

bool PressHELD() {
  if (Holding && (PollCOUNT < HeldFROM || PollCOUNT - HeldFROM > POLL_MASK)) Holding = false;
  return Holding;
}

// How much input the page holds, which its script keeps up to date: a look
// here costs nothing, a call out to the browser at each slice does.
int32_t InputWAITING = 0;

// The page's input, in the order it received it, into the session. A code
// with bit 7 set is a key that sends only a break code when pressed (Pause)
// and nothing when released, as on a PC.
void Pump() {
  RunWHEN();
  LookREWIND();
  if (InputWAITING == 0) return;
  for (int event; (event = PageInputPEEK()) >= 0 && !PressHELD(); PageInputTAKE()) {
    if (event >= PAGE_SHIFT) {
      SessionSHIFT(static_cast<uint8_t>(event - PAGE_SHIFT));
      continue;
    }
    if (event >= PAGE_ACTION) {
      Act(event - PAGE_ACTION);
      continue;
    }
    const uint8_t scan = static_cast<uint8_t>(event);
    const bool down = (event & KEY_DOWN) != 0;
    if (!(scan & SCAN_BREAK)) SessionKEY(down, scan);
    else if (down) SessionKEY(false, scan & 0x7F);
    if (!ModifierBIT(scan & 0x7F)) Holding = true, HeldFROM = PollCOUNT;
  }
}

// Until the next change of the cursor's blink, the only change of an idle console.
double MsToBLINK() { return double(BLINK_MS - Now() % BLINK_MS); }

uint64_t Wait() {
  Holding = false;
  ShowDISPLAY();
  while (PageInputPEEK() < 0) {
    KeepTURN();
    PageWaitINPUT(MsToBLINK());
    ShowDISPLAY();
  }
  PageLOOK();
  return 0;
}

// The console's delays, and the steps of a rewind, which ends here when the
// page lets its key or button go.
void Sleep(unsigned ms) {
  Holding = false;
  if (ms == 0) return;
  const double start = emscripten_get_now();
  while (emscripten_get_now() - start < ms) {
    ShowDISPLAY();
    KeepTURN();
    PageNextFRAME();
    PageLOOK();
    LookREWIND();
  }
}

// The page's input goes into the session at every slice, after the slice's
// wait for the host: the session asks for it at most once a millisecond of
// the host's time, and a key held for the machine's poll may be let go at
// any slice.
void Pace(uint64_t cycle) {
  PagePACE(cycle);
  Pump();
}

void Tone(unsigned hz) {
  ToneHZ = hz;
  if (hz) ++ToneSTARTS;
}

// The page hears the tone once per frame, so an emulated instant within the
// frame changes nothing it could hear.
void Edge(unsigned hz, uint64_t) { Tone(hz); }

void Mode(int) {
  Display.stale = true;
  ShowDISPLAY();
}

void Nothing() {}
void Status(const std::string& text) { PageSTATUS(text.c_str()); }
void Notice(const std::string& text) { PageNOTICE(text.c_str()); }

// What a replay of the page's session must be told on its command line, as
// the desktop's recording says it: the processor model and the kept clock,
// every digit of it in hertz.
std::string ReplayOPTIONS() {
  std::string options;
  if (ModelCPU != CpuMODEL::ZAVIK) options += std::string("--cpu ") + ModelNAME(ModelCPU) + " ";
  char mhz[32];
  std::snprintf(mhz, sizeof mhz, "%.6f", KeptHZ / 1e6);
  std::string speed = mhz;
  speed.erase(speed.find_last_not_of('0') + 1);
  if (speed.back() == '.') speed.pop_back();
  options += "--speed " + speed;
  // A rewind goes back as far as the history reaches.
  if (HistorySECONDS() != HISTORY_DEFAULT_S) options += " --history " + std::to_string(HistorySECONDS());
  return options;
}

}  // namespace

void ShowDISPLAY() {
  HearTONE();
  if (DisplayMODE() == 0 || !DisplayFRESH(Display, Now())) return;
  PagePRESENT(RgbaOF(Display.image), Display.image.width, Display.image.height);
  DisplaySHOWN(Display);
}

void WebSTART() {
  ModelCPU = PageCpuMODEL() ? CpuMODEL::I8080 : CpuMODEL::ZAVIK;
  KeptSTART(static_cast<uint32_t>(std::lround(PageClockHZ())));
  if (PageFullSPEED()) SetWARP(true, CpuCYCLES, HostNS());
  PaceSTART();
  Display = {};
  RewindDOWN = 0;
  RewindASKED = false;
  SessionSTART({.pump = Pump,
                .poll = Nothing,
                .pace = Pace,
                .wait = Wait,
                .sleep = Sleep,
                .present = ShowDISPLAY,
                .mode = Mode,
                .tone = Tone,
                .edge = Edge,
                .bell = PageBELL,
                .status = Status,
                .notice = Notice,
                .now_ms = PageHostMS});
  HistorySTART(static_cast<unsigned>(PageHistorySECONDS()));
  Status(PaceTEXT());
  std::string error;
  if (!TapeSTART(SCRIPT_PATH, ReplayOPTIONS(), error)) std::fprintf(stderr, "zavemu: %s\n", error.c_str());
}

void WebSTOP() {
  SessionEND();
  TapeSTOP();
}

// For the page's script: where it counts its input, the clocks, the text
// screen, the display for a screenshot, the session's key script. None of
// them runs the machine.
extern "C" {

EMSCRIPTEN_KEEPALIVE int32_t* WebInputWAITING() { return &InputWAITING; }
EMSCRIPTEN_KEEPALIVE int32_t* WebRewindDOWN() { return &RewindDOWN; }

EMSCRIPTEN_KEEPALIVE double WebCLOCK() { return static_cast<double>(SessionMS()); }
EMSCRIPTEN_KEEPALIVE double WebCYCLES() { return static_cast<double>(CpuCYCLES); }

// The 80 characters of a row, counted from 1; empty past the screen.
EMSCRIPTEN_KEEPALIVE const char* WebTextROW(int row) {
  static std::string text;
  text = row >= 1 && row <= TEXT_ROWS ? TextROW(row) : std::string();
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void WebSHOT() {
  RgbIMAGE image;
  RenderDISPLAY(image, false);
  PageSHOT(RgbaOF(image), image.width, image.height);
}

// The session so far as a key script, lasting until now.
EMSCRIPTEN_KEEPALIVE const char* WebSCRIPT() {
  static std::string text;
  TapeEND(SessionMS());
  text.clear();
  if (FILE* file = std::fopen(SCRIPT_PATH, "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);
  }
  return text.c_str();
}

}
