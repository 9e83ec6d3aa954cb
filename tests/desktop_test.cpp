// The window's host keys on SDL's dummy drivers: save slots picked with a
// held key, the clipboard pasted, the newcomer's hint, the mute key, the
// 4:3 screenshot, and what a recording makes of them.
#include <gtest/gtest.h>
#include <SDL.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "frontend/keytape.h"
#include "frontend/pace.h"
#include "frontend/sdl/audio.h"
#include "frontend/sdl/sdl.h"
#include "frontend/session.h"
#include "frontend/slots.h"
#include "frontend/soundfile.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "state/state.h"
#include "tests/sdl_events.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

// A key with a modifier held around it, as a person presses it.
std::vector<SDL_Event> Chord(SDL_Scancode modifier, uint16_t mod, SDL_Scancode key) {
  // The modifier goes down first and comes up last, so the key is pressed and let go while it is
  // held. The state travels in the events themselves, because pushing an event does not change the
  // modifier state SDL keeps for the keyboard.
  return {KeyEVENT(modifier, true, mod), KeyEVENT(key, true, mod), KeyEVENT(key, false, mod), KeyEVENT(modifier, false)};
}

// Queued as one batch and taken in: a key wait takes the first, a delay the rest.
void Deliver(const std::vector<SDL_Event>& events) {
  // The loop copies the event because SDL_PushEvent takes a pointer to a non-const one. A failed
  // ASSERT leaves only this function, so the calling test still goes on.
  for (SDL_Event event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  HostWAIT();
  delay(0);
}

std::string WindowTITLE() {
  // The tests hold no pointer to the window, so the first live id from 1 to 15 is taken. Without a
  // window the title comes back empty, and a search for a message in it fails.
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(window);
  return "";
}

// Empties the queue as it reads, so a second call returns only the codes that arrived since the
// first.
std::vector<uint16_t> Queued() {
  std::vector<uint16_t> codes;
  while (KeyPENDING()) codes.push_back(KeyTAKE());
  return codes;
}

// Rows are packed without padding, three bytes to a pixel: pixel (x, y) starts at (y * width + x)
// * 3. A size of 0 x 0 means the file could not be read.
struct PngIMAGE {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

PngIMAGE ReadPNG(const fs::path& path) {
  PngIMAGE out;
  png_image image{};
  // libpng wants the version set before the header is read, and the format set before
  // PNG_IMAGE_SIZE, which computes the buffer from it. A failure in either reading step returns an
  // empty picture, so the callers' checks of its size fail.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.width = image.width;
  out.height = image.height;
  return out;
}

// The window over a machine with its memory, in graphics.
class DesktopTest : public PowerOnTest {
 protected:
  void SetUp() override {
    PowerOnTest::SetUp();
    // SDL reads the driver names when it starts up, so they must be set before SdlSTART. The
    // change of directory makes relative names such as zavemu.state land in the test's own
    // directory.
    SetENV("SDL_VIDEODRIVER", "dummy");
    SetENV("SDL_AUDIODRIVER", "dummy");
    fs::current_path(dir);
    ASSERT_EQ(AllocMEMORY(), 0);
    SdlOPTIONS options;
    options.scale = 1;
    SdlSTART(options);
    SetDisplayMODE(MODE_GRAPHICS);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the window goes before the memory it was started over.
    SdlSTOP();
    FreeMEMORY();
    TempDirTest::TearDown();
  }
};

// The sound alone, and a window started and stopped within the test.
class DesktopSoundTest : public PowerOnTest {
 protected:
  // Neither memory nor a window is set up here; a test that needs them starts and stops them
  // itself.
  void SetUp() override {
    PowerOnTest::SetUp();
    SetENV("SDL_VIDEODRIVER", "dummy");
    SetENV("SDL_AUDIODRIVER", "dummy");
    AudioRESET();
  }
  void TearDown() override {
    // Tone, volume and mute outlive a single test, so they are put back to silent, 100 and unmuted
    // for whichever runs next.
    AudioTONE(0);
    AudioVOLUME(100);
    AudioSetMUTED(false);
    TempDirTest::TearDown();
  }
};

// The machine polls and has read every column of its keys each time.
void PollLOOKING(int polls) {
  for (int i = 0; i < polls; ++i) {
    // Set again before every poll, so that no poll depends on what the last one left there. A
    // paste moves on by one press or release per poll of this kind: four polls type two plain
    // letters.
    ColumnsREAD = 0xFF;
    HostPOLL();
  }
}

}  // namespace

TEST_F(DesktopTest, HeldShiftF11ThenADigitSavesASlotAndHeldShiftF12ThenItRestoresIt) {
  // Two marks, one in memory and one in a register. They are wiped after the save, so only a real
  // restore can bring them back.
  BufPAGE2[0x1234] = 0x5A;
  reg_B = 0x77;
  std::memset(FrameBUF, 15, sizeof FrameBUF);
  // F11 stays down across this call and the next, because the digit counts only while the key is
  // held. The title is checked in between, while the choice is still open.
  Deliver({KeyEVENT(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_F11, true, KMOD_LSHIFT)});
  EXPECT_NE(WindowTITLE().find("1-9 saves to a slot (all empty); let go: save zavemu.state"), std::string::npos)
      << WindowTITLE();
  Deliver({KeyEVENT(SDL_SCANCODE_3, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_3, false, KMOD_LSHIFT)});

  const fs::path folder = SlotFOLDER();
  EXPECT_EQ(folder.parent_path(), dir / "state" / "zavemu");
  EXPECT_EQ(folder.filename().string().size(), 8u);
  std::string error;
  // A second save made straight after the first must match the slot byte for byte. Nothing may run
  // or change the machine between the two.
  ASSERT_TRUE(StateSAVE((dir / "now.state").string(), error)) << error;
  EXPECT_EQ(ReadPATH(folder / "slot3.state"), ReadFILE("now.state")) << "the slot holds the machine as it is";
  const PngIMAGE picture = ReadPNG(folder / "slot3.png");
  ASSERT_EQ(picture.width, unsigned(THUMB_W));
  ASSERT_EQ(picture.height, unsigned(THUMB_H));
  EXPECT_EQ(picture.rgb, std::vector<uint8_t>(picture.rgb.size(), 0xFF)) << "the white screen, made small";

  // Letting go of F11 is what writes zavemu.state when no digit was picked, so the check for that
  // file has to come after the release.
  Deliver({KeyEVENT(SDL_SCANCODE_F11, false, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_LSHIFT, false)});
  EXPECT_FALSE(fs::exists(dir / "zavemu.state")) << "a digit was picked: the state file is left alone";
  EXPECT_EQ(Queued(), std::vector<uint16_t>{}) << "the machine saw no digit";
  // The Shift does reach the machine, unlike the digit: its release is the last scan code there.
  EXPECT_EQ(KbdSCAN(), SCAN_LSHIFT | SCAN_BREAK);

  BufPAGE2[0x1234] = 0x00;
  reg_B = 0x00;
  // The right Shift and the keypad's 3 stand in for the left Shift and the top-row 3, so both ways
  // of pressing them are covered.
  Deliver({KeyEVENT(SDL_SCANCODE_RSHIFT, true, KMOD_RSHIFT), KeyEVENT(SDL_SCANCODE_F12, true, KMOD_RSHIFT)});
  EXPECT_NE(WindowTITLE().find("0-9 restores a slot (3 "), std::string::npos) << WindowTITLE();
  Deliver({KeyEVENT(SDL_SCANCODE_KP_3, true, KMOD_RSHIFT), KeyEVENT(SDL_SCANCODE_KP_3, false, KMOD_RSHIFT),
           KeyEVENT(SDL_SCANCODE_F12, false, KMOD_RSHIFT), KeyEVENT(SDL_SCANCODE_RSHIFT, false)});
  EXPECT_EQ(BufPAGE2[0x1234], 0x5A);
  EXPECT_EQ(reg_B, 0x77);
  EXPECT_NE(WindowTITLE().find("machine state restored from slot 3 of "), std::string::npos) << WindowTITLE();
}

TEST_F(DesktopTest, EmptySlotsSlotZeroAndLettingGoWithoutADigit) {
  // Two restores from slots that hold nothing, and a save to slot 0, which is refused. In none of
  // the three cases may a file be written, and the title must say why.
  const struct {
    SDL_Scancode key, digit;
    const char* said;
  } cases[] = {
      {SDL_SCANCODE_F12, SDL_SCANCODE_5, "slot 5 is empty"},
      {SDL_SCANCODE_F12, SDL_SCANCODE_0, "the automatic save is empty"},
      {SDL_SCANCODE_F11, SDL_SCANCODE_0, "slot 0 is the automatic save, written as the session ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // Each case lets go of all its keys, so the next one starts with nothing held.
    Deliver({KeyEVENT(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), KeyEVENT(c.key, true, KMOD_LSHIFT),
             KeyEVENT(c.digit, true, KMOD_LSHIFT), KeyEVENT(c.digit, false, KMOD_LSHIFT),
             KeyEVENT(c.key, false, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_LSHIFT, false)});
    EXPECT_NE(WindowTITLE().find(c.said), std::string::npos) << WindowTITLE();
  }
  EXPECT_FALSE(fs::exists(SlotFOLDER())) << "nothing was saved";
  Deliver(Chord(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, SDL_SCANCODE_F11));
  EXPECT_TRUE(fs::exists(dir / "zavemu.state")) << "Shift+F11 alone saves the state file, as it always did";
}

// Each pair of ROM images has slots of its own: a state goes on only with
// the images it was saved with.
TEST_F(DesktopTest, OtherImagesHaveAnotherSlotFolder) {
  const std::string zeros = SlotFOLDER();
  BufROM[0x7FF] = 0x01;
  const std::string monitor = SlotFOLDER();
  // The ROM byte is put back before the disk byte changes. The third folder then differs from the
  // first by the disk image alone, and a name made from the ROM only would fail the comparison
  // with zeros.
  BufROM[0x7FF] = 0x00;
  BufDISK[0] = 0x01;
  EXPECT_NE(zeros, monitor);
  EXPECT_NE(SlotFOLDER(), zeros);
  EXPECT_NE(SlotFOLDER(), monitor);
}

TEST_F(DesktopTest, TheClipboardIsTypedKeyByKeyAsTheMachineReadsIt) {
  // Seven characters can be typed: H, i, comma, space, t, ! and one Enter for the CR LF pair. The
  // two accented letters and the control character 01 are the 3 skipped.
  ASSERT_EQ(SDL_SetClipboardText("Hi, \xC3\xA9t\xC3\xA9!\r\n\x01"), 0) << SDL_GetError();
  Deliver(Chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_F12));
  EXPECT_NE(WindowTITLE().find("pasting 7 characters (Esc cuts it off), 3 skipped: no key types them"),
            std::string::npos)
      << WindowTITLE();
  (void)Queued();
  std::vector<uint16_t> typed;
  // Seven characters at a press and a release each take 14 polls, and H and ! need Shift as well;
  // 40 leaves room to spare.
  for (int poll = 0; poll < 40; ++poll) {
    PollLOOKING(1);
    for (uint16_t code : Queued()) typed.push_back(code);
  }
  // The high byte is the scan code and the low byte the character: 0x2348 is scan code 23h with
  // 48h, H.
  const std::vector<uint16_t> expected = {0x2348, 0x1769, 0x332C, 0x3920, 0x1474, 0x0221, 0x1C0D};  // "Hi, t!" Enter
  EXPECT_EQ(typed, expected) << "typed without the Alt that was held for the key";
  // The Shift pressed for H and ! has been let go again, and the Alt of the paste key has left no
  // trace.
  EXPECT_EQ(KbdSHIFT(), 0);
  EXPECT_EQ(KbdSCAN(), SCAN_ENTER | SCAN_BREAK);
}

TEST_F(DesktopTest, EscCutsAPasteOffAndNeverReachesTheMachine) {
  ASSERT_EQ(SDL_SetClipboardText(std::string(500, 'a').c_str()), 0);
  Deliver(Chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_F12));
  PollLOOKING(4);  // a down, a up, a down, a up
  // Two letters are done after four polls, 500 - 2 = 498. The fifth poll presses the third, which
  // counts as typed at once, hence the 497 in the title below.
  EXPECT_EQ(SessionPasteLEFT(), 498u);
  PollLOOKING(1);
  EXPECT_EQ(KbdSCAN(), 0x1E) << "the third a is down";
  Deliver({KeyEVENT(SDL_SCANCODE_ESCAPE, true)});
  EXPECT_NE(WindowTITLE().find("paste cut off: 497 characters not typed"), std::string::npos) << WindowTITLE();
  PollLOOKING(3);
  Deliver({KeyEVENT(SDL_SCANCODE_ESCAPE, false)});
  PollLOOKING(3);
  // 0x9E is the scan code 0x1E with the release bit 0x80. Without this release the letter would
  // stay held down in the machine.
  EXPECT_EQ(KbdSCAN(), 0x9E) << "the a that was down is let go; Esc is not seen";
  EXPECT_EQ(Queued(), std::vector<uint16_t>(3, 0x1E61));
  EXPECT_EQ(SessionPasteLEFT(), 0u);
}

// F10 and the keys typed meanwhile go in at once, however long the program
// takes to read a paste.
TEST_F(DesktopTest, KeysTypedDuringAPasteGoFirst) {
  ASSERT_EQ(SDL_SetClipboardText("xyz"), 0);
  Deliver(Chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_F12));
  PollLOOKING(1);
  EXPECT_EQ(KbdSCAN(), 0x2D);
  // The temporary vector lives until the end of the full expression, and SDL copies the event into
  // its queue, so the pointer is not used after that.
  ASSERT_EQ(SDL_PushEvent(std::vector<SDL_Event>{KeyEVENT(SDL_SCANCODE_F10, true)}.data()), 1);
  SDL_Delay(2);
  // A plain HostPOLL leaves ColumnsREAD alone, where PollLOOKING would mark the x as read and let
  // the paste move on. F10 gets through all the same, and y and z still wait.
  HostPOLL();  // the program has not read the x yet
  EXPECT_EQ(KbdSCAN(), SCAN_F10);
  EXPECT_EQ(SessionPasteLEFT(), 2u);
}

TEST_F(DesktopTest, ThePasteKeySaysSoWhenTheClipboardHoldsNoText) {
  ASSERT_EQ(SDL_SetClipboardText(""), 0);
  Deliver(Chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_F12));
  EXPECT_NE(WindowTITLE().find("the clipboard holds no text to paste"), std::string::npos) << WindowTITLE();
}

// The machine's own keys leave the hint; the first host key takes it away.
TEST_F(DesktopTest, TheTitleHintsAtTheKeysUntilTheFirstHostKey) {
  // The whole title is compared, so nothing may be added to the hint or lost from it.
  EXPECT_EQ(WindowTITLE(), "Zavik-128 - F10: console, F11: full screen, F12: screenshot, Shift+F11/F12: "
                           "save/restore (zavemu --help: all keys)");
  Deliver({KeyEVENT(SDL_SCANCODE_F10, true), KeyEVENT(SDL_SCANCODE_F10, false), KeyEVENT(SDL_SCANCODE_A, true)});
  EXPECT_NE(WindowTITLE().find("F10: console"), std::string::npos);
  Deliver(Chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_F11));
  EXPECT_EQ(WindowTITLE(), "Zavik-128 - sound off (Alt+F11 turns it on; --audio records on)");
  // The right Alt works as the left one does, and the second press undoes the first.
  Deliver(Chord(SDL_SCANCODE_RALT, KMOD_RALT, SDL_SCANCODE_F11));
  EXPECT_EQ(WindowTITLE(), "Zavik-128 - sound on, volume 100%");
}

// The volume scales what the device plays: tone and bell alike, to nothing when muted.
TEST_F(DesktopSoundTest, VolumeAndMuteScaleWhatTheDevicePlays) {
  AudioTONE(1000);
  constexpr int FULL = 5000;  // the host-time tone's level
  // At volume 40 the peak is 5000 * 40 / 100 = 2000. In the last two rows mute wins over whatever
  // the volume is.
  const struct {
    int volume;
    bool mute;
    int level;
  } cases[] = {{100, false, FULL}, {40, false, FULL * 40 / 100}, {0, false, 0}, {100, true, 0},
               {55, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    AudioVOLUME(c.volume);
    AudioSetMUTED(c.mute);
    std::vector<int16_t> wave(480);
    AudioMIX(wave.data(), int(wave.size()));
    int top = 0;
    // The largest sample of either sign is the level, so it does not matter at which point of the
    // wave the mix starts.
    for (int16_t s : wave) top = std::max(top, std::abs(int(s)));
    EXPECT_EQ(top, c.level);
  }
  // A volume above the range is held at 100.
  AudioVOLUME(250);
  EXPECT_EQ(AudioVolumeOF(), 100);
}

// What --audio records is the machine's sound, which the mute key leaves alone.
TEST_F(DesktopSoundTest, TheMuteKeyLeavesTheRecordingAsItWas) {
  // EI, 1,500 states, DI, 1,500 states, and again, in the ROM.
  const uint8_t pulses[] = {0xFB, 0x06, 0x64, 0x05, 0xC2, 0x03, 0xF8, 0xC3, 0x0A, 0xF8,
                            0xF3, 0x06, 0x64, 0x05, 0xC2, 0x0D, 0xF8, 0xC3, 0x00, 0xF8};
  std::string wav[2];
  // The same program runs twice, without and with the mute key. The speaker, cycle count and poll
  // count are set afresh in each pass, since any difference at the start could show up in the
  // recordings.
  for (int mute = 0; mute < 2; ++mute) {
    ASSERT_EQ(AllocMEMORY(), 0);
    std::memcpy(BufROM, pulses, sizeof pulses);
    SpeakerAT(0, 0);
    KeptSTART(2000000);
    CpuCYCLES = 0;
    PollCOUNT = 1;
    std::string error;
    const fs::path path = dir / ("mute" + std::to_string(mute) + ".wav");
    ASSERT_TRUE(RecordOPEN(path.string(), KeptHZ, error)) << error;
    SdlSTART(SdlOPTIONS{});
    SetDisplayMODE(MODE_GRAPHICS);
    std::vector<SDL_Event> keys;
    if (mute) keys = Chord(SDL_SCANCODE_LALT, KMOD_LALT, SDL_SCANCODE_F11);
    // F10 is queued last, so the mute chord is taken in before it. It is also what makes
    // CPU_execute return, as the pulses loop without end.
    keys.push_back(KeyEVENT(SDL_SCANCODE_F10, true));  // seen at the first poll
    for (SDL_Event& key : keys) ASSERT_EQ(SDL_PushEvent(&key), 1);
    reg_PC = 0xF800;
    CPU_execute();
    EXPECT_EQ(AudioMUTED(), mute == 1) << WindowTITLE();
    // The session is ended before the file is read, and the window is stopped before its memory is
    // freed.
    SessionEND();
    SdlSTOP();
    FreeMEMORY();
    wav[mute] = ReadPATH(path);
  }
  // Two empty recordings would also be equal, so the size is checked first.
  EXPECT_GT(wav[0].size(), 2000u) << "a recording of the pulses";
  // EXPECT_TRUE on the comparison keeps a failure from printing both files in full.
  EXPECT_TRUE(wav[0] == wav[1]) << "the same file with the sound muted";
}

// Ctrl+Shift+F12: the window's 4:3 picture at its whole scale; F12 keeps
// the display's own 320x200.
TEST_F(DesktopTest, CtrlShiftF12WritesTheWindowsFourByThreePicture) {
  // The left half of each row is white, which gives a sharp edge to look for in the middle of the
  // picture.
  for (int y = 0; y < FRAME_H; ++y) std::memset(FrameBUF + y * FRAME_W, 15, FRAME_W / 2);
  // Only Ctrl is sent as a key event; the Shift is present in the modifier field alone.
  Deliver(Chord(SDL_SCANCODE_LCTRL, KMOD_LCTRL | KMOD_LSHIFT, SDL_SCANCODE_F12));
  // Kept before the plain F12, whose own message would take this one's place in the title.
  const std::string title = WindowTITLE();
  Deliver(std::vector<SDL_Event>{KeyEVENT(SDL_SCANCODE_F12, true), KeyEVENT(SDL_SCANCODE_F12, false)});
  std::vector<fs::path> wide, plain;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".png") (entry.path().stem().string().ends_with("-4x3") ? wide : plain).push_back(entry);
  ASSERT_EQ(wide.size(), 1u);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(ReadPNG(plain[0]).width, 320u);
  const PngIMAGE picture = ReadPNG(wide[0]);
  // The 320 columns are doubled to 640, and the 200 rows are stretched 2.4 times to 480, which
  // makes 4:3.
  ASSERT_EQ(picture.width, 640u);
  ASSERT_EQ(picture.height, 480u);
  // The first, a middle and the last row are checked. Columns 319 and 320 lie on either side of
  // the edge, so a blended or shifted edge fails.
  for (unsigned y : {0u, 239u, 479u}) {
    const uint8_t* row = &picture.rgb[size_t(y) * 640 * 3];
    EXPECT_EQ(row[0], 0xFF);
    EXPECT_EQ(row[319 * 3], 0xFF);
    EXPECT_EQ(row[320 * 3], 0x00);
    EXPECT_EQ(row[639 * 3], 0x00);
  }
  EXPECT_NE(title.find("4:3 screenshot saved as " + wide[0].string()), std::string::npos) << title;
}

// A recorded session replays in a directory of its own: the slots are
// saved and restored there, never over the user's.
TEST_F(DesktopTest, ARecordingHoldsTheResetAndTheSlotsAsStepsOfItsOwnDirectory) {
  std::string error;
  ASSERT_TRUE(TapeSTART((dir / "rec.txt").string(), "", error)) << error;
  Deliver({KeyEVENT(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_F11, true, KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_2, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_2, false, KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_F11, false, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_LSHIFT, false)});
  // Any value other than F800h will do: it shows that the reset really moved the program counter.
  reg_PC = 0x1234;
  Deliver({KeyEVENT(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL), KeyEVENT(SDL_SCANCODE_LSHIFT, true, KMOD_LCTRL | KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_F11, true, KMOD_LCTRL | KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_F11, false, KMOD_LCTRL | KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_LSHIFT, false, KMOD_LCTRL),
           KeyEVENT(SDL_SCANCODE_LCTRL, false)});
  EXPECT_EQ(reg_PC, 0xF800) << "Ctrl+Shift+F11 resets the machine";
  EXPECT_NE(WindowTITLE().find("reset: the machine starts again at F800h"), std::string::npos) << WindowTITLE();
  Deliver({KeyEVENT(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_F12, true, KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_2, true, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_2, false, KMOD_LSHIFT),
           KeyEVENT(SDL_SCANCODE_F12, false, KMOD_LSHIFT), KeyEVENT(SDL_SCANCODE_LSHIFT, false)});
  TapeSTOP();
  std::vector<std::string> steps;
  // Comment, wait and shift lines are dropped, so the comparison rests on the order of the steps
  // and not on their timing. rfind with position 0 matches only at the start of the line.
  for (const std::string& line : SplitLINES(ReadFILE("rec.txt")))
    if (line[0] != '#' && line.rfind("wait", 0) != 0 && line.rfind("shift", 0) != 0) steps.push_back(line);
  // F11, F12 and the digits do not appear: each pick is one save or restore step with a bare file
  // name. The modifiers are recorded as ordinary key presses around it.
  const std::vector<std::string> expected = {"press LShift", "save slot2.state",    "release LShift",
                                             "press Ctrl",   "press LShift",        "reset",
                                             "release LShift", "release Ctrl",      "press LShift",
                                             "restore slot2.state", "release LShift"};
  EXPECT_EQ(steps, expected);
}
