// The libretro API: what RetroArch (or any libretro frontend) calls. The
// content is a .ZAV program file, or none for the monitor's prompt; the
// firmware comes from the frontend's system directory when monitor2.rom or
// rom_disk.rom is there, else from the core itself. The machine is
// frontend/libretro/machine.h; here are the options, the input, and the
// pictures and sound handed over each frame.
#include <libretro.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/libretro/keymap.h"
#include "frontend/libretro/machine.h"
#include "platform/scancodes.h"

namespace {

retro_environment_t Environ = nullptr;
retro_video_refresh_t Video = nullptr;
retro_audio_sample_batch_t AudioBATCH = nullptr;
retro_input_poll_t InputPOLL = nullptr;
retro_input_state_t InputSTATE = nullptr;
retro_log_printf_t Log = nullptr;

RetroSETUP Setup;
bool Loaded = false;
unsigned ShownW = 0, ShownH = 0;
std::vector<int16_t> Stereo(2 * RETRO_SAMPLES);

void Say(retro_log_level level, const std::string& text) {
  if (Log) Log(level, "%s\n", text.c_str());
  else std::fprintf(stderr, "zavik_libretro: %s\n", text.c_str());
}

// Shown on the frontend's screen as well as in its log.
void Tell(const std::string& text) {
  Say(RETRO_LOG_ERROR, text);
  const retro_message message{text.c_str(), 4 * RETRO_FPS};
  if (Environ) Environ(RETRO_ENVIRONMENT_SET_MESSAGE, const_cast<retro_message*>(&message));
}

// The first value of each is the default.
constexpr const char* CPU_OPTION = "zavik_cpu";
constexpr const char* CLOCK_OPTION = "zavik_clock";
const retro_variable Options[] = {
    {CPU_OPTION, "Processor's flag rules; zavik|8080"},
    {CLOCK_OPTION, "Clock in MHz; 2|0.5|1|1.5|2.5|3|3.5|4|5|6|8|10|16|25|50|100"},
    {nullptr, nullptr},
};

const char* Option(const char* key) {
  retro_variable variable{key, nullptr};
  if (!Environ || !Environ(RETRO_ENVIRONMENT_GET_VARIABLE, &variable)) return nullptr;
  return variable.value;
}

void TakeOPTIONS(RetroSETUP& setup) {
  if (const char* model = Option(CPU_OPTION)) ModelNAMED(model, setup.cpu);
  if (const char* clock = Option(CLOCK_OPTION)) {
    const double mhz = std::strtod(clock, nullptr);
    if (mhz >= 0.1 && mhz <= 100) setup.hz = static_cast<uint32_t>(std::llround(mhz * 1e6));
  }
}

// An image in the system directory, or none for the core's own.
std::string SystemFILE(const char* name) {
  const char* dir = nullptr;
  if (!Environ || !Environ(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &dir) || !dir) return {};
  std::error_code error;
  const std::filesystem::path path = std::filesystem::path(dir) / name;
  return std::filesystem::is_regular_file(path, error) ? path.string() : std::string();
}

// Keys by the key, not by the character it types; Pause sends its break
// code when pressed and nothing when released, as on a PC.
void RETRO_CALLCONV KeyEVENT(bool down, unsigned keycode, uint32_t, uint16_t) {
  const uint8_t scan = RetroSCAN(keycode);
  if (scan == 0 || ((scan & SCAN_BREAK) && !down)) return;
  RetroKEY(down && !(scan & SCAN_BREAK), scan & 0x7F);
}

void DescribePAD() {
  std::vector<retro_input_descriptor> descriptors;
  for (const PadKEY& key : PadKEYS) descriptors.push_back({0, RETRO_DEVICE_JOYPAD, 0, key.button, key.name});
  descriptors.push_back({0, 0, 0, 0, nullptr});
  Environ(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS, descriptors.data());
}

uint16_t PadHELD() {
  uint16_t held = 0;
  for (const PadKEY& key : PadKEYS)
    if (InputSTATE(0, RETRO_DEVICE_JOYPAD, 0, key.button)) held |= static_cast<uint16_t>(1u << key.button);
  return held;
}

// Both displays at 4:3, as a VGA monitor showed them; the frontend is told
// the size it gets when the machine switches between them.
void ShowIMAGE() {
  const RgbIMAGE& image = RetroIMAGE();
  const unsigned w = static_cast<unsigned>(image.width), h = static_cast<unsigned>(image.height);
  if (w != ShownW || h != ShownH) {
    retro_game_geometry geometry{w, h, 640, 400, 4.0f / 3.0f};
    Environ(RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry);
    ShownW = w;
    ShownH = h;
  }
  Video(image.pixels.data(), w, h, w * sizeof(uint32_t));
}

void PlaySOUND() {
  const int16_t* mono = RetroSOUND();
  for (unsigned i = 0; i < RETRO_SAMPLES; ++i) Stereo[2 * i] = Stereo[2 * i + 1] = mono[i];
  AudioBATCH(Stereo.data(), RETRO_SAMPLES);
}

}  // namespace

RETRO_API unsigned retro_api_version() { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t environ_cb) {
  Environ = environ_cb;
  bool no_game = true;
  Environ(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
  Environ(RETRO_ENVIRONMENT_SET_VARIABLES, const_cast<retro_variable*>(Options));
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t cb) { Video = cb; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t cb) { AudioBATCH = cb; }
RETRO_API void retro_set_input_poll(retro_input_poll_t cb) { InputPOLL = cb; }
RETRO_API void retro_set_input_state(retro_input_state_t cb) { InputSTATE = cb; }

RETRO_API void retro_init() {
  retro_log_callback log{};
  Log = Environ && Environ(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
}

RETRO_API void retro_deinit() {
  RetroSTOP();
  Loaded = false;
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  *info = {};
  info->library_name = "Zavik-128";
  info->library_version = ZAV_VERSION;
  info->valid_extensions = "zav";
  info->need_fullpath = true;
  info->block_extract = false;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  *info = {};
  info->geometry = {320, 200, 640, 400, 4.0f / 3.0f};
  info->timing = {RETRO_FPS, SPEAKER_RATE};
}

RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!Environ(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Say(RETRO_LOG_ERROR, "the frontend does not take XRGB8888 pictures");
    return false;
  }
  retro_keyboard_callback keyboard{KeyEVENT};
  Environ(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  DescribePAD();
  Setup = {};
  if (game && game->path) Setup.program = game->path;
  Setup.monitor = SystemFILE("monitor2.rom");
  Setup.disk = SystemFILE("rom_disk.rom");
  TakeOPTIONS(Setup);
  std::string error;
  Loaded = RetroSTART(Setup, error);
  if (!Loaded) Tell(error);
  ShownW = ShownH = 0;
  return Loaded;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game() {
  RetroSTOP();
  Loaded = false;
}

// Power off and on: the images and the program as they were loaded.
RETRO_API void retro_reset() {
  RetroSTOP();
  std::string error;
  if (!RetroSTART(Setup, error)) Tell(error);
}

RETRO_API void retro_run() {
  bool changed = false;
  if (Environ(RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE, &changed) && changed) {
    TakeOPTIONS(Setup);
    RetroMODEL(Setup.cpu);
    RetroCLOCK(Setup.hz);
  }
  InputPOLL();
  RetroPAD(PadHELD());
  const bool was_running = RetroRUNNING();
  RetroFRAME();
  ShowIMAGE();
  PlaySOUND();
  // Esc in the console ends the machine, and with it the content.
  if (was_running && !RetroRUNNING()) Environ(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
}

RETRO_API size_t retro_serialize_size() { return RetroStateSIZE(); }

RETRO_API bool retro_serialize(void* data, size_t size) {
  std::string error;
  if (RetroSAVE(static_cast<uint8_t*>(data), size, error)) return true;
  Say(RETRO_LOG_WARN, error);
  return false;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  std::string error;
  if (RetroLOAD(static_cast<const uint8_t*>(data), size, error)) return true;
  Tell(error);
  return false;
}

RETRO_API void retro_cheat_reset() {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API unsigned retro_get_region() { return RETRO_REGION_NTSC; }
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }
