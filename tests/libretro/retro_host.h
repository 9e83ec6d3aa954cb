// A libretro frontend of our own, as small as the tests need: the core
// loaded with dlopen and driven frame by frame, its pictures, sound and
// messages kept, its environment answered from a few fields. One at a time,
// as the callbacks carry no pointer back to it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libretro.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Drives a libretro core from test code and keeps whatever comes back from it. The constructor
// looks up the core's entry points by name, registers the static callbacks and calls init; after
// that a test calls Load and then Run, RunTO, Tap or Save. While the core runs, its callbacks find
// the live host through Current() and fill in the picture, sound, log and messages, or answer the
// core's questions from options, system_dir and pad. Keys go the other way, pushed between frames
// through the callback that the core handed over.
struct RetroPICTURE {
  unsigned width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
  bool operator==(const RetroPICTURE&) const = default;
};

class RetroHOST {
 public:
  std::string system_dir;                      // what GET_SYSTEM_DIRECTORY answers
  std::map<std::string, std::string> options;  // the core's options: their defaults once it declared them
  std::map<std::string, std::string> declared;
  RetroPICTURE picture;                        // the last frame
  std::vector<int16_t> sound;                  // every sample so far, left and right in turn
  // One entry for each batch call, so an entry stands for a frame only while the core sends one
  // batch per run. Samples given singly through Sample add nothing here.
  std::vector<size_t> frame_samples;           // the stereo samples each frame gave
  std::string log, messages;
  std::vector<std::string> pad_names;          // the joypad's buttons, as the core describes them
  retro_game_geometry geometry{};
  bool shutdown = false;
  uint16_t pad = 0;  // joypad buttons held, a bit per RETRO_DEVICE_ID_JOYPAD_*

  explicit RetroHOST(const std::string& core) {
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test, and
    // RTLD_LOCAL keeps the core's symbols from serving libraries loaded later.
    handle_ = dlopen(core.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      ADD_FAILURE() << "cannot load " << core << ": " << dlerror();
      return;
    }
    Bind(api_version, "retro_api_version");
    Bind(set_environment, "retro_set_environment");
    Bind(set_video, "retro_set_video_refresh");
    Bind(set_audio, "retro_set_audio_sample");
    Bind(set_batch, "retro_set_audio_sample_batch");
    Bind(set_poll, "retro_set_input_poll");
    Bind(set_state, "retro_set_input_state");
    Bind(init, "retro_init");
    Bind(deinit, "retro_deinit");
    Bind(system_info, "retro_get_system_info");
    Bind(av_info, "retro_get_system_av_info");
    Bind(load_game, "retro_load_game");
    Bind(unload_game, "retro_unload_game");
    Bind(run, "retro_run");
    Bind(reset, "retro_reset");
    Bind(serialize_size, "retro_serialize_size");
    Bind(serialize, "retro_serialize");
    Bind(unserialize, "retro_unserialize");
    // Must come before set_environment: the core may call back from inside it, and Environment
    // goes straight through Current().
    Current() = this;
    set_environment(Environment);
    set_video(Video);
    set_audio(Sample);
    set_batch(Batch);
    set_poll(Poll);
    set_state(State);
    init();
  }

  ~RetroHOST() {
    if (!handle_) return;
    // Content goes before deinit, and the library is closed only after both have run its code.
    // Current() is cleared last because the core may still log on its way down.
    if (loaded_) unload_game();
    deinit();
    dlclose(handle_);
    Current() = nullptr;
  }

  // A copy would close the same handle twice, and the callbacks would still reach only the first
  // object.
  RetroHOST(const RetroHOST&) = delete;
  RetroHOST& operator=(const RetroHOST&) = delete;

  bool Load(const std::string& content = {}) {
    // Only the path is passed, with no data or size, so the core reads the file itself. Empty
    // content becomes a null game, the libretro way of starting without any.
    retro_game_info game{content.c_str(), nullptr, 0, nullptr};
    loaded_ = load_game(content.empty() ? nullptr : &game);
    return loaded_;
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      run();
      ++frames_;
    }
  }
  // The frame is counted from construction, not from the last call: RunTO(30) and then RunTO(200)
  // runs 170 more. A frame already passed runs nothing. Load, reset and Restore leave the count
  // alone.
  void RunTO(int frame) { Run(frame - frames_); }
  int Frames() const { return frames_; }

  // A key as RetroArch reports it: down or up, by its key code.
  void Key(bool down, unsigned key) {
    // A failed assertion leaves only this method; the calling test goes on.
    ASSERT_NE(keyboard_, nullptr) << "the core took no keyboard callback";
    keyboard_(down, key, 0, 0);
  }
  // Held for `hold` frames, then a gap as long.
  void Tap(unsigned key, int hold = 3) {
    Key(true, key);
    Run(hold);
    Key(false, key);
    Run(hold);
  }
  void Type(const std::string& text) {
    // Works for lower-case letters, digits and space, whose RETROK codes equal their ASCII codes;
    // newline needs its own case. Each character takes 6 frames, so "d 0\n" takes 24.
    for (char c : text) Tap(c == '\n' ? unsigned{RETROK_RETURN} : static_cast<unsigned char>(c));
  }

  void Option(const std::string& key, const std::string& value) {
    options[key] = value;
    // Writing to options directly raises no flag, which suits values set before Load; a running
    // core learns of a change through this one.
    changed_ = true;
  }

  std::vector<uint8_t> Save() {
    std::vector<uint8_t> state(serialize_size());
    EXPECT_TRUE(serialize(state.data(), state.size())) << log;
    return state;
  }
  bool Restore(const std::vector<uint8_t>& state) { return unserialize(state.data(), state.size()); }

  unsigned (*api_version)() = nullptr;
  void (*set_environment)(retro_environment_t) = nullptr;
  void (*set_video)(retro_video_refresh_t) = nullptr;
  void (*set_audio)(retro_audio_sample_t) = nullptr;
  void (*set_batch)(retro_audio_sample_batch_t) = nullptr;
  void (*set_poll)(retro_input_poll_t) = nullptr;
  void (*set_state)(retro_input_state_t) = nullptr;
  void (*init)() = nullptr;
  void (*deinit)() = nullptr;
  void (*system_info)(retro_system_info*) = nullptr;
  void (*av_info)(retro_system_av_info*) = nullptr;
  bool (*load_game)(const retro_game_info*) = nullptr;
  void (*unload_game)() = nullptr;
  void (*run)() = nullptr;
  void (*reset)() = nullptr;
  size_t (*serialize_size)() = nullptr;
  bool (*serialize)(void*, size_t) = nullptr;
  bool (*unserialize)(const void*, size_t) = nullptr;

 private:
  void* handle_ = nullptr;
  bool loaded_ = false;
  bool changed_ = false;
  int frames_ = 0;
  retro_keyboard_event_t keyboard_ = nullptr;

  // A static inside a function gives the header one shared pointer without a definition in a
  // source file.
  static RetroHOST*& Current() {
    static RetroHOST* current = nullptr;
    return current;
  }

  template <typename FUNCTION>
  void Bind(FUNCTION& function, const char* name) {
    // The type comes from the member, and dlsym cannot check it, so each member's signature must
    // match libretro.h.
    function = reinterpret_cast<FUNCTION>(dlsym(handle_, name));
    if (!function) ADD_FAILURE() << "the core has no " << name;
  }

  // "Description; first|second|...": the first value is the default.
  void Declare(const retro_variable* variables) {
    for (const retro_variable* v = variables; v->key; ++v) {
      const std::string text = v->value;
      const size_t values = text.find("; ");
      declared[v->key] = text;
      // With "Clock; 2|4|8", values is 5 and the bar is at 8, so one character from position 7
      // gives "2". Without a bar, find returns npos and substr runs to the end. Any value set
      // earlier is replaced.
      options[v->key] = text.substr(values + 2, text.find('|', values) - values - 2);
    }
  }

  bool Answer(unsigned command, void* data) {
    switch (command) {
      case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        *static_cast<const char**>(data) = system_dir.empty() ? nullptr : system_dir.c_str();
        return true;
      case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        // Other formats are refused because Video copies four bytes a pixel.
        return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
      case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
        keyboard_ = static_cast<retro_keyboard_callback*>(data)->callback;
        return true;
      case RETRO_ENVIRONMENT_SET_VARIABLES:
        Declare(static_cast<const retro_variable*>(data));
        return true;
      case RETRO_ENVIRONMENT_GET_VARIABLE: {
        auto* variable = static_cast<retro_variable*>(data);
        const auto found = options.find(variable->key);
        // The pointer leads into the map's own string and holds until that option is next changed.
        variable->value = found == options.end() ? nullptr : found->second.c_str();
        return found != options.end();
      }
      case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = changed_;
        // Reading clears the flag, so several changes made between two queries are reported as
        // one.
        changed_ = false;
        return true;
      case RETRO_ENVIRONMENT_SET_GEOMETRY:
        geometry = *static_cast<const retro_game_geometry*>(data);
        return true;
      case RETRO_ENVIRONMENT_SHUTDOWN:
        shutdown = true;
        return true;
      case RETRO_ENVIRONMENT_SET_MESSAGE:
        messages += static_cast<const retro_message*>(data)->msg + std::string("\n");
        return true;
      case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = Log;
        return true;
      case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description; ++d)
          pad_names.push_back(d->description);
        return true;
      case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        return true;
      default:
        return false;
    }
  }

  static bool Environment(unsigned command, void* data) { return Current()->Answer(command, data); }

  static void Log(retro_log_level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer lines are cut to 1023 characters and still terminated.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Current()->log += text;
  }

  static void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
    RetroPICTURE& picture = Current()->picture;
    // In libretro null data means the frame repeats the last one, so the picture stays.
    if (!data) return;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * height);
    // The pitch is in bytes and may exceed width * 4. Copying row by row drops the padding, so
    // pictures compare by pixels alone. The top byte is copied as it comes and must be zero to
    // equal a picture read from a PNG.
    for (unsigned y = 0; y < height; ++y)
      std::memcpy(&picture.pixels[size_t(y) * width], static_cast<const uint8_t*>(data) + y * pitch, width * 4);
  }

  static void Sample(int16_t left, int16_t right) { Current()->sound.insert(Current()->sound.end(), {left, right}); }

  static size_t Batch(const int16_t* data, size_t frames) {
    // A frame is a left and a right sample, so 800 frames add 1600 values.
    Current()->sound.insert(Current()->sound.end(), data, data + 2 * frames);
    Current()->frame_samples.push_back(frames);
    return frames;
  }

  static void Poll() {}

  static int16_t State(unsigned port, unsigned device, unsigned, unsigned id) {
    // The limit of 16 matches the bits in pad. Other ports and devices read as not pressed.
    if (port != 0 || device != RETRO_DEVICE_JOYPAD || id >= 16) return 0;
    return (Current()->pad >> id) & 1;
  }
};
