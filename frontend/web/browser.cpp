// The browser back end. The machine runs inside the page's own thread, so
// every wait hands the thread back to the browser (Asyncify unwinds the
// stack and rewinds it when the frame or the key comes): at the end of each
// slice of emulation, while the console waits for a key, and during a
// delay. The display is presented each time the browser gets the thread, so
// it shows exactly the machine's state of that moment.
//
// The page runs the core's full-speed loop, which counts no states; its
// poll comes every 16,384 instructions, so real speed is kept per poll from
// an instruction rate: 300,000 a second is a 2 MHz 8080 at 6.7 states an
// instruction (they take 4 to 18; the monitor's key scan averages 6.3).
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "frontend/keytape.h"
#include "frontend/render.h"
#include "frontend/session.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"
#include "platform/platform.h"
#include "platform/scancodes.h"
#include "platform/textscreen.h"

namespace {

constexpr double REAL_IPS = 300000;
constexpr double POLL_MS = (POLL_MASK + 1) * 1000.0 / REAL_IPS;
constexpr const char* SCRIPT_PATH = "/tmp/session.txt";  // the session's key script, in the page's memory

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

void Present() {
  HearTONE();
  if (DisplayMODE() == 0 || !DisplayFRESH(Display, Now())) return;
  PagePRESENT(RgbaOF(Display.image), Display.image.width, Display.image.height);
  DisplaySHOWN(Display);
}

// The page's keys, in the order it received them, into the session. A code
// with bit 7 set is a key that sends only a break code when pressed (Pause)
// and nothing when released, as on a PC.
void Pump() {
  for (int event; (event = PageKeyPEEK()) >= 0;) {
    PageKeyTAKE();
    const uint8_t scan = static_cast<uint8_t>(event);
    const bool down = (event & KEY_DOWN) != 0;
    if (!(scan & SCAN_BREAK)) SessionKEY(down, scan);
    else if (down) SessionKEY(false, scan & 0x7F);
  }
}

// Once the machine's slice is over, the browser gets the thread until the
// pace lets the machine go on.
void HandOVER() {
  Present();
  do PageNextFRAME();
  while (!FrameDUE());
}

void Poll() {
  if (FrameSPENT(POLL_MS)) HandOVER();
}

// Kept time, with its clock counted in states: each slice is an emulated millisecond.
void Pace(uint64_t) {
  if (FrameSPENT(1)) HandOVER();
}

// Until the next change of the cursor's blink, the only change of an idle console.
double MsToBLINK() { return double(BLINK_MS - Now() % BLINK_MS); }

uint64_t Wait() {
  Present();
  while (PageKeyPEEK() < 0) {
    PageWaitKEY(MsToBLINK());
    Present();
  }
  FrameSTART();
  return 0;
}

void Sleep(unsigned ms) {
  if (ms == 0) return;
  const double start = emscripten_get_now();
  while (emscripten_get_now() - start < ms) {
    Present();
    PageNextFRAME();
  }
  FrameSTART();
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
  Present();
}

void NoTEXT(const std::string&) {}

}  // namespace

void WebSTART() {
  FrameSTART();
  SessionSTART({.pump = Pump,
                .poll = Poll,
                .pace = Pace,
                .wait = Wait,
                .sleep = Sleep,
                .present = Present,
                .mode = Mode,
                .tone = Tone,
                .edge = Edge,
                .bell = PageBELL,
                .status = NoTEXT,
                .notice = NoTEXT,
                .now_ms = SessionMS});
  std::string error;
  if (!TapeSTART(SCRIPT_PATH, "", error)) std::fprintf(stderr, "zavemu: %s\n", error.c_str());
}

// For the page's script: the clock, the text screen, the display for a
// screenshot, the session's key script. None of them runs the machine.
extern "C" {

EMSCRIPTEN_KEEPALIVE double WebCLOCK() { return static_cast<double>(SessionMS()); }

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
