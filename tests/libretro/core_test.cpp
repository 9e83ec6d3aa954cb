// The libretro core driven by our own small frontend, frame by frame, and
// held against the headless zavemu: the core keeps time at its clock, one
// frame being 1/60 s of it, so its picture after frame f is the machine as
// `zavemu --headless --speed 2` shows it 1500 + (f - 90) * 1000 / 60 ms into
// its run (the banner's 1.5 s are the first 90 frames), and a key given
// before a frame reaches the machine at the instant the frame before ended.
#include <png.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware_screen.h"
#include "retro_host.h"

namespace {

constexpr int BANNER_FRAMES = 90;

// The headless run's time of the picture after frame, for frames a whole
// number of milliseconds apart (every third one).
int MsOF(int frame) { return 1500 + (frame - BANNER_FRAMES) * 1000 / 60; }

RetroPICTURE ReadPICTURE(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RetroPICTURE picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path;
    return picture;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
  picture.width = image.width;
  picture.height = image.height;
  for (size_t i = 0; i < rgb.size(); i += 3) picture.pixels.push_back(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  return picture;
}

bool Lit(const RetroPICTURE& picture, unsigned x, unsigned y) { return picture.pixels[y * picture.width + x] != 0; }

// The state file that leads a state of the core, as long as its head says.
std::vector<uint8_t> StateFILE(const std::vector<uint8_t>& state) {
  uint32_t packed = 0;
  std::memcpy(&packed, &state[14], 4);
  return {state.begin(), state.begin() + 18 + packed + 4};
}

// A monitor ROM that lights the screen's first column and stops there.
const std::string LightROM("\x21\x00\xC0\x36\xFF\x2C\x7D\xFE\xC8\xC2\x03\xF8\xC3\x0C\xF8", 15);

class RetroCoreTest : public FirmwareTEST {
 protected:
  void SetUp() override {
    FirmwareTEST::SetUp();
    for (const char* name : {"BARS.ZAV", "FLAGS.ZAV", "TONE.ZAV"})
      std::filesystem::copy_file(std::filesystem::path(ZAV_RETRO_PROGRAMS) / name, dir / name);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  // The headless zavemu's shots, by name, after the script; extra arguments follow.
  RetroPICTURE Shot(const std::string& png) const { return ReadPICTURE(dir / png); }
  void Headless(const std::string& script, std::vector<std::string> args = {}) const {
    ASSERT_EQ(Run(script, args), 0) << ReadFILE("err.txt");
  }
};

}  // namespace

TEST_F(RetroCoreTest, BootsAsTheHeadlessMachineBoots) {
  Headless("wait 500\nshot banner.png\nwait 2500\nshot prompt.png\n");
  RetroHOST host(ZAV_CORE);
  ASSERT_TRUE(host.Load()) << host.log;
  host.RunTO(30);
  EXPECT_TRUE(host.picture == Shot("banner.png")) << "the banner names the core's own images as the shell names its";
  host.RunTO(200);
  EXPECT_TRUE(host.picture == Shot("prompt.png"));
  retro_system_av_info av{};
  host.av_info(&av);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
  EXPECT_EQ(av.timing.fps, 60);
  EXPECT_EQ(av.timing.sample_rate, 48000);
}

// An image in the system directory is read as the shell reads a file, a
// short one padded with FFh; the one that is not there is the core's own.
TEST_F(RetroCoreTest, TakesTheImagesOfTheSystemDirectory) {
  std::filesystem::create_directory(dir / "system");
  WriteFILE("system/monitor2.rom", LightROM);
  Headless("wait 3000\nshot light.png\n", {"/m:" + Path("system/monitor2.rom")});
  RetroHOST host(ZAV_CORE);
  host.system_dir = Path("system");
  ASSERT_TRUE(host.Load()) << host.log;
  host.RunTO(200);
  EXPECT_TRUE(host.picture == Shot("light.png"));
  EXPECT_TRUE(Lit(host.picture, 0, 199) && !Lit(host.picture, 8, 199));
}

// Every bundled sample too, each started as --run starts it.
TEST_F(RetroCoreTest, StartsItsContentAsRunStartsIt) {
  const int frames[] = {120, 210, 300};
  std::string script;
  int at = 0;
  for (int frame : frames) {
    script += "wait " + std::to_string(MsOF(frame) - at) + "\nshot " + std::to_string(frame) + ".png\n";
    at = MsOF(frame);
  }
  for (const char* program : {"BARS.ZAV", "COLOURS.ZAV", "KEYTEST.ZAV", "SPEAKER.ZAV"}) {
    SCOPED_TRACE(program);
    Headless(script, {"--speed", "2", "--run", program});
    RetroHOST host(ZAV_CORE);
    ASSERT_TRUE(host.Load(Path(program))) << host.log;
    for (int frame : frames) {
      SCOPED_TRACE(frame);
      host.RunTO(frame);
      EXPECT_TRUE(host.picture == Shot(std::to_string(frame) + ".png"));
    }
  }
}

TEST_F(RetroCoreTest, RefusesContentThatTheLoaderRefuses) {
  WriteFILE("short.zav", ZavFILE("PROGRAM1", 0x0200, 0, 0, 0, ""));
  RetroHOST host(ZAV_CORE);
  EXPECT_FALSE(host.Load(Path("short.zav")));
  EXPECT_NE(host.messages.find("No Zavik-128 file: \"" + Path("short.zav") + "\""), std::string::npos)
      << host.messages;
}

TEST_F(RetroCoreTest, KeepsTheClockOfItsOption) {
  Headless("wait 2000\nshot a.png\nwait 1500\nshot b.png\n", {"--speed", "4", "--run", "BARS.ZAV"});
  RetroHOST host(ZAV_CORE);
  ASSERT_EQ(host.declared.count("zavik_clock"), 1u);
  host.options["zavik_clock"] = "4";
  ASSERT_TRUE(host.Load(Path("BARS.ZAV"))) << host.log;
  host.RunTO(120);
  EXPECT_TRUE(host.picture == Shot("a.png"));
  host.RunTO(210);
  EXPECT_TRUE(host.picture == Shot("b.png"));
}

// The clock changes between frames; the machine takes its keys on at the
// new one at once, slower or faster.
TEST_F(RetroCoreTest, ChangesItsClockWhileRunning) {
  for (const char* mhz : {"0.5", "16"}) {
    SCOPED_TRACE(mhz);
    RetroHOST host(ZAV_CORE);
    ASSERT_TRUE(host.Load()) << host.log;
    host.RunTO(200);
    const RetroPICTURE prompt = host.picture;
    host.Option("zavik_clock", mhz);
    host.Run(1);
    host.Tap(RETROK_h, 6);
    host.Tap(RETROK_RETURN, 6);
    host.Run(60);
    EXPECT_FALSE(host.picture == prompt) << "H and Enter made no help page";
  }
}

TEST_F(RetroCoreTest, ChoosesTheFlagRulesOfItsOption) {
  struct Case {
    const char* model;
    uint8_t flags;  // as the program stores them, one pixel a bit
  };
  for (const Case& c : {Case{"zavik", 0xFF}, Case{"8080", 0xD7}}) {
    SCOPED_TRACE(c.model);
    RetroHOST host(ZAV_CORE);
    host.options["zavik_cpu"] = c.model;
    ASSERT_TRUE(host.Load(Path("FLAGS.ZAV"))) << host.log;
    host.RunTO(120);  // the banner, the monitor's start-up, then the program
    for (unsigned x = 0; x < 8; ++x) EXPECT_EQ(Lit(host.picture, x, 0), (c.flags & (0x80 >> x)) != 0) << x;
  }
}

// A state taken between frames and given back: the machine goes on
// exactly as it did from there, the keys typed after it on the same frames.
TEST_F(RetroCoreTest, GoesOnExactlyFromARestoredState) {
  for (const char* content : {"", "BARS.ZAV"}) {
    SCOPED_TRACE(content);
    RetroHOST host(ZAV_CORE);
    ASSERT_TRUE(host.Load(*content ? Path(content) : "")) << host.log;
    host.RunTO(200);
    const std::vector<uint8_t> state = host.Save();
    host.Type("d 0\n");
    host.Run(17);
    const RetroPICTURE picture = host.picture;
    const std::vector<uint8_t> later = host.Save();
    ASSERT_TRUE(host.Restore(state)) << host.log;
    host.Type("d 0\n");
    host.Run(17);
    EXPECT_TRUE(host.picture == picture);
    EXPECT_TRUE(host.Save() == later);
  }
}

// Run-ahead as a frontend runs it: each frame runs, is saved, runs two
// frames further unseen and is restored. The frames seen and the sound
// heard are those of a plain run, keys typed meanwhile included.
TEST_F(RetroCoreTest, RunsAheadAndBackUnnoticed) {
  for (const char* content : {"", "BARS.ZAV", "TONE.ZAV"}) {
    SCOPED_TRACE(content);
    std::vector<RetroPICTURE> seen[2];
    std::vector<int16_t> heard[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
      RetroHOST host(ZAV_CORE);
      ASSERT_TRUE(host.Load(*content ? Path(content) : "")) << host.log;
      for (int frame = 1; frame <= 240; ++frame) {
        if (frame % 8 == 0) host.Key(frame % 16 == 0, frame < 200 ? RETROK_d : RETROK_RETURN);
        const size_t from = host.sound.size();
        host.Run(1);
        if (frame > 60) {
          seen[ahead].push_back(host.picture);
          heard[ahead].insert(heard[ahead].end(), host.sound.begin() + from, host.sound.end());
        }
        if (!ahead) continue;
        const std::vector<uint8_t> state = host.Save();
        host.Run(2);
        ASSERT_TRUE(host.Restore(state)) << host.log;
      }
    }
    EXPECT_TRUE(seen[0] == seen[1]);
    EXPECT_TRUE(heard[0] == heard[1]);
  }
}

// The state file leads the core's state: zavemu restores it as its own,
// and the core takes one that zavemu saved as it is.
TEST_F(RetroCoreTest, SavesStatesInTheStateFileFormat) {
  {
    RetroHOST host(ZAV_CORE);
    ASSERT_TRUE(host.Load()) << host.log;
    host.RunTO(200);
    host.Type("h\n");
    host.Run(30);
    const std::vector<uint8_t> state = StateFILE(host.Save());
    ASSERT_EQ(std::string(state.begin(), state.begin() + 8), "ZAVSTATE");
    WriteFILE("core.state", std::string(state.begin(), state.end()));
    Headless("wait 1600\nshot restored.png\n", {"--state", "core.state"});
    EXPECT_TRUE(Shot("restored.png") == host.picture);
  }
  Headless("wait 3000\ntype d 0\\n\nwait 1000\nshot dump.png\nsave zavemu.state\n");
  RetroHOST host(ZAV_CORE);
  ASSERT_TRUE(host.Load()) << host.log;
  host.RunTO(100);
  const std::string file = ReadFILE("zavemu.state");
  ASSERT_TRUE(host.Restore(std::vector<uint8_t>(file.begin(), file.end()))) << host.messages;
  host.Run(1);
  EXPECT_TRUE(host.picture == Shot("dump.png"));
}

TEST_F(RetroCoreTest, RefusesAStateItCannotGoOnFrom) {
  std::vector<uint8_t> other_model, other_images;
  {
    RetroHOST host(ZAV_CORE);
    host.options["zavik_cpu"] = "8080";
    ASSERT_TRUE(host.Load()) << host.log;
    host.RunTO(100);
    other_model = host.Save();
  }
  {
    std::filesystem::create_directory(dir / "system");
    WriteFILE("system/monitor2.rom", LightROM);
    RetroHOST host(ZAV_CORE);
    host.system_dir = Path("system");
    ASSERT_TRUE(host.Load()) << host.log;
    host.RunTO(100);
    other_images = host.Save();
  }
  RetroHOST host(ZAV_CORE);
  ASSERT_TRUE(host.Load()) << host.log;
  host.RunTO(150);
  const std::vector<uint8_t> state = host.Save();
  std::vector<uint8_t> damaged = state;
  damaged[40] ^= 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"another kind", std::vector<uint8_t>(state.size(), 'x'), "is not a machine state of this emulator"},
      {"truncated", std::vector<uint8_t>(state.begin(), state.begin() + 100), "is truncated"},
      {"damaged", damaged, "its checksum does not match"},
      {"the other processor", other_model, "saved with the processor model 8080"},
      {"another monitor ROM", other_images, "saved with other ROM images: the monitor ROM differs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.messages.clear();
    EXPECT_FALSE(host.Restore(c.bytes));
    EXPECT_NE(host.messages.find(c.message), std::string::npos) << host.messages;
    EXPECT_TRUE(host.Save() == state) << "a refused state changed the machine";
  }
}

// F10 stops the machine into the console in the core as in the window;
// Enter goes back to it, Esc ends it and with it the content.
TEST_F(RetroCoreTest, OpensTheConsoleOnF10) {
  Headless("wait 2500\npress F10\nwait 100\nrelease F10\nwait 900\nshot console.png\nkey Enter\nwait 500\nshot back.png\n",
           {"--speed", "2", "--run", "FLAGS.ZAV"});
  RetroHOST host(ZAV_CORE);
  ASSERT_TRUE(host.Load(Path("FLAGS.ZAV"))) << host.log;
  host.RunTO(150);
  host.Key(true, RETROK_F10);
  host.Run(6);
  host.Key(false, RETROK_F10);
  host.RunTO(210);  // the cursor is off, as in the headless shot
  EXPECT_TRUE(host.picture == Shot("console.png"));
  EXPECT_EQ(host.geometry.base_width, 640u);
  EXPECT_EQ(host.geometry.base_height, 400u);

  host.Tap(RETROK_RETURN);
  host.Run(30);
  EXPECT_TRUE(host.picture == Shot("back.png")) << "the machine's own screen, drawn again from its memory";
  EXPECT_EQ(host.geometry.base_width, 320u);

  host.Tap(RETROK_F10);
  host.Run(30);
  EXPECT_FALSE(host.shutdown);
  host.Tap(RETROK_ESCAPE);
  EXPECT_TRUE(host.shutdown) << "Esc in the console did not end the content";
  std::vector<uint8_t> state(host.serialize_size());
  EXPECT_FALSE(host.serialize(state.data(), state.size()));
  host.Run(5);
}

// Each button of the joypad's small map is its key: the machine after it
// is the one after the key.
TEST_F(RetroCoreTest, TypesTheJoypadsButtonsAsKeys) {
  struct Case {
    unsigned button, key;
  };
  const Case cases[] = {
      {RETRO_DEVICE_ID_JOYPAD_UP, RETROK_UP},       {RETRO_DEVICE_ID_JOYPAD_DOWN, RETROK_DOWN},
      {RETRO_DEVICE_ID_JOYPAD_LEFT, RETROK_LEFT},   {RETRO_DEVICE_ID_JOYPAD_RIGHT, RETROK_RIGHT},
      {RETRO_DEVICE_ID_JOYPAD_B, RETROK_SPACE},     {RETRO_DEVICE_ID_JOYPAD_A, RETROK_RETURN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::vector<uint8_t> by_key, by_pad;
    for (bool pad : {false, true}) {
      RetroHOST host(ZAV_CORE);
      ASSERT_TRUE(host.Load()) << host.log;
      if (pad) {
        EXPECT_EQ(host.pad_names.size(), 6u);
      }
      host.RunTO(200);
      if (pad) host.pad = uint16_t(1u << c.button);
      else host.Key(true, c.key);
      host.Run(4);
      (pad ? by_pad : by_key) = StateFILE(host.Save());
      if (pad) host.pad = 0;
      else host.Key(false, c.key);
      host.Run(4);
      EXPECT_TRUE(StateFILE(host.Save()) != (pad ? by_pad : by_key)) << "the release did not reach the machine";
    }
    EXPECT_TRUE(by_pad == by_key);
  }
}

// The speaker through the window's renderer: a program that switches it at
// 1 kHz of its clock is heard at 1 kHz, as the headless run records it; a
// frame's sound is 1/60 s at 48 kHz, the same on both sides.
TEST_F(RetroCoreTest, SoundsTheSpeakerAtItsPitch) {
  Headless("wait 5000\n", {"--speed", "2", "--run", "TONE.ZAV", "--audio", "tone.wav"});
  const std::string wav = ReadFILE("tone.wav");
  ASSERT_GT(wav.size(), 44u);
  std::vector<int16_t> recorded((wav.size() - 44) / 2);
  std::memcpy(recorded.data(), wav.data() + 44, recorded.size() * 2);

  RetroHOST host(ZAV_CORE);
  ASSERT_TRUE(host.Load(Path("TONE.ZAV"))) << host.log;
  host.RunTO(BANNER_FRAMES);
  for (int16_t sample : host.sound) ASSERT_EQ(sample, 0) << "sound during the banner";
  host.RunTO(300);
  for (size_t frames : host.frame_samples) ASSERT_EQ(frames, 800u);
  std::vector<int16_t> left;
  for (size_t i = 0; i < host.sound.size(); i += 2) {
    ASSERT_EQ(host.sound[i], host.sound[i + 1]);
    left.push_back(host.sound[i]);
  }
  const size_t after_start = (BANNER_FRAMES + 30) * 800;  // past the high-pass's settling
  EXPECT_NEAR(RisingHZ(left, after_start, 48000), 1000.0, 1.0);
  EXPECT_NEAR(RisingHZ(left, after_start, 48000), RisingHZ(recorded, 48000 * 2, 48000), 0.5);
}

// Reset is power off and on, the machine and its console as a fresh
// process has them: the memory viewer opens at 0000h again. A new content
// after the last one starts as fresh too.
TEST_F(RetroCoreTest, StartsAfreshOnResetAndOnTheNextContent) {
  const auto view = [](RetroHOST& host) {
    host.Run(200);
    host.Tap(RETROK_F10);
    host.Run(20);
    host.Tap(RETROK_F3);
    host.Run(20);
  };
  RetroPICTURE fresh;
  {
    RetroHOST host(ZAV_CORE);
    ASSERT_TRUE(host.Load()) << host.log;
    view(host);
    fresh = host.picture;
  }
  RetroHOST host(ZAV_CORE);
  ASSERT_TRUE(host.Load()) << host.log;
  view(host);
  for (int i = 0; i < 3; ++i) host.Tap(RETROK_DOWN);
  host.Run(10);
  ASSERT_FALSE(host.picture == fresh) << "the viewer did not move";
  host.reset();
  view(host);
  EXPECT_TRUE(host.picture == fresh);

  host.unload_game();
  ASSERT_TRUE(host.Load(Path("BARS.ZAV"))) << host.log;
  host.Run(210);
  Headless("wait 3500\nshot bars.png\n", {"--speed", "2", "--run", "BARS.ZAV"});
  EXPECT_TRUE(host.picture == Shot("bars.png"));
}
