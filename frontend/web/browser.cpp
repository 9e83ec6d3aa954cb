// The browser back end. The machine runs inside the page's own thread, so
// every wait hands the thread back to the browser (Asyncify unwinds the
// machine's stack and rewinds it when the frame or the key comes): at the
// end of each slice of emulation, while the console waits for a key, and
// during a delay. The display is presented each time the browser gets the
// thread, so it shows exactly the machine's state of that moment.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "frontend/render.h"
#include "platform/textscreen.h"
#include "frontend/web/imports.h"
#include "frontend/web/web.h"

namespace {

// A VGA card turns the cursor on or off every 16 of its 70 frames a second.
constexpr double BLINK_MS = 16 * 1000.0 / 70;

double ClockMS = 0;
RgbIMAGE Image, Shown;
std::vector<uint8_t> Rgba;
bool Stale = true;

// The speaker as the machine last set it; the page hears of it once per
// frame, so that a program switching it in a tight loop costs nothing.
unsigned ToneHZ = 0, ToneSTARTS = 0;
unsigned HeardHZ = 0, HeardSTARTS = 0;

double Now() { return emscripten_get_now(); }

bool CursorON() { return DisplayMODE() == MODE_TEXT && std::fmod(Now(), 2 * BLINK_MS) < BLINK_MS; }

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

// Draws only when the display changed, so an idle console costs nothing.
void Present() {
  HearTONE();
  if (DisplayMODE() == 0) return;
  RenderDISPLAY(Image, CursorON());
  if (!Stale && Image.width == Shown.width && Image.pixels == Shown.pixels) return;
  PagePRESENT(RgbaOF(Image), Image.width, Image.height);
  std::swap(Image, Shown);
  Stale = false;
}

// Once the machine's slice is over, the browser gets the thread until the
// pace lets the machine go on.
void HandOVER() {
  Present();
  do PageNextFRAME();
  while (!PaceCAUGHTUP());
}

void Pump() {
  ClockMS += 1;
  FoldPOLL();
  if (PaceSLICED()) HandOVER();
}

// Kept time, with its clock counted in states: each slice is an emulated
// millisecond, as on the headless back end.
void Slice(uint64_t) {
  ClockMS += 1;
  FoldPOLL();
  if (PaceSLICED(1)) HandOVER();
}

uint64_t ClockNOW() { return static_cast<uint64_t>(ClockMS); }

// Until the next change of the cursor's blink, the only change of an idle console.
double MsToBLINK() { return BLINK_MS - std::fmod(Now(), BLINK_MS); }

// Each wait moves the clock on by one, so that the keys it takes come after
// whatever the headless back end ran at the clock's last value.
void Wait() {
  ClockMS += 1;
  Present();
  while (PageKeyPEEK() < 0) {
    PageWaitKEY(MsToBLINK());
    Present();
  }
  FoldONE();
  PaceSTART();
}

// The clock moves with the host's during the delay, from one past where it
// stood to the delay's end, so that a key that comes meanwhile falls inside
// the delay there too.
void Sleep(unsigned ms) {
  if (ms == 0) return;
  const double start = Now(), start_clock = ClockMS;
  for (double elapsed = 0; elapsed < ms; elapsed = Now() - start) {
    ClockMS = start_clock + std::clamp(std::floor(elapsed), 1.0, static_cast<double>(ms));
    FoldALL();
    Present();
    PageNextFRAME();
  }
  ClockMS = start_clock + ms;
  FoldALL();
  PaceSTART();
}

void Tone(unsigned hz) {
  ToneHZ = hz;
  if (hz) ++ToneSTARTS;
}

// The page hears the tone once per frame, so an emulated instant within the
// frame changes nothing it could hear.
void Edge(unsigned hz, uint64_t) { Tone(hz); }

void Mode(int) {
  Stale = true;
  Present();
}

}  // namespace

void WebSTART() {
  KbdRESET();
  PaceSTART();
  UseBACKEND({Pump, Wait, Present, Tone, PageBELL, Sleep, Mode, Slice, Edge, ClockNOW});
}

// For the page's script: the clock, the text screen, the display for a
// screenshot. None of them runs the machine.
extern "C" {

EMSCRIPTEN_KEEPALIVE double WebCLOCK() { return ClockMS; }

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

}
