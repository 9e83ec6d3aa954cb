// A quit that loses nothing: the session's end saves the machine to the
// automatic slot of its ROM images, and --resume goes on from it exactly,
// so that a session ended and resumed ends as one that never stopped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "firmware_screen.h"

namespace fs = std::filesystem;

namespace {

class ResumeTest : public FirmwareTEST {
 protected:
  RunRESULT RunSCRIPT(const std::string& script, std::vector<std::string> args = {}) const {
    WriteFILE("script.txt", script);
    args.insert(args.begin(), {"--headless", "--script", "script.txt"});
    return RunPROGRAM(dir, ZAV_EMU_BINARY, args);
  }

  // The one folder of slots there is, for the bundled images.
  fs::path Slots() const {
    const fs::path all = dir / "state" / "zavemu";
    if (!fs::is_directory(all)) return {};
    for (const auto& entry : fs::directory_iterator(all)) return entry.path();
    return {};
  }
};

// Store three bytes, open the console; then either leave it with Enter and
// go on, or end with Esc and go on in a new run: dump them, end with Esc.
const std::string BEFORE = "wait 2000\ntype M 100 5A 41 56\\n\nwait 500\nkey F10\nwait 300\n";
const std::string AFTER = "type D 100\\n\nwait 1000\nkey F10\nwait 300\nkey Esc\n";

}  // namespace

TEST_F(ResumeTest, ASessionEndedWithEscAndResumedEndsAsOneThatNeverStopped) {
  // The console is left 100 ms after Enter goes down (it waits for the
  // release); a resumed machine goes on after the 1,500 ms banner.
  ASSERT_EQ(RunSCRIPT(BEFORE + "key Enter\nwait 100\n" + AFTER, {"--autosave", "on"}).status, 0);
  ASSERT_FALSE(Slots().empty());
  const std::string whole = ReadPATH(Slots() / "auto.state");

  const RunRESULT ended = RunSCRIPT(BEFORE + "key Esc\n", {"--autosave", "on"});
  ASSERT_EQ(ended.status, 0);
  EXPECT_EQ(ended.err, "zavemu: machine state saved in " + (Slots() / "auto.state").string() +
                           "; zavemu --resume goes on from it\n");
  const std::string first = ReadPATH(Slots() / "auto.state");
  EXPECT_EQ(ReadPATH(Slots() / "auto-previous.state"), whole) << "the save before it is kept";

  const RunRESULT resumed = RunSCRIPT("wait 1560\n" + AFTER, {"--autosave", "on", "--resume"});
  ASSERT_EQ(resumed.status, 0);
  EXPECT_EQ(resumed.err.rfind("zavemu: going on from the session saved ", 0), 0u) << resumed.err;
  EXPECT_TRUE(ReadPATH(Slots() / "auto.state") == whole) << "the resumed session ends in the same machine, byte for byte";
  EXPECT_TRUE(ReadPATH(Slots() / "auto-previous.state") == first);
  EXPECT_EQ(ReadPATH(Slots() / "auto.png").substr(1, 3), "PNG");
}

// A settings file may ask for --resume every time: with nothing to go on
// from, or a save that cannot be used, the machine starts afresh and says why.
TEST_F(ResumeTest, WithoutAUsableSaveResumeStartsAfresh) {
  ASSERT_EQ(RunSCRIPT("wait 3000\nshot fresh.png\n").status, 0);
  EXPECT_FALSE(fs::exists(dir / "state")) << "a scripted run keeps no automatic save unless asked";

  RunRESULT run = RunSCRIPT("wait 3000\nshot resumed.png\n", {"--resume"});
  EXPECT_EQ(run.status, 0);
  const std::string folder = (dir / "state" / "zavemu").string();
  EXPECT_EQ(run.err.rfind("zavemu: --resume: no session with these ROM images was saved (in " + folder + "/", 0), 0u)
      << run.err;
  EXPECT_NE(run.err.find("); starting afresh\n"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFILE("resumed.png"), ReadFILE("fresh.png"));

  ASSERT_EQ(RunSCRIPT("wait 2000\nkey F10\nwait 300\nkey Esc\n", {"--autosave", "on"}).status, 0);
  const std::string saved = ReadPATH(Slots() / "auto.state");
  std::ofstream(Slots() / "auto.state", std::ios::binary) << saved.substr(0, saved.size() - 1);
  run = RunSCRIPT("wait 3000\nshot damaged.png\n", {"--resume"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "zavemu: --resume: \"" + (Slots() / "auto.state").string() + "\" is truncated; starting afresh\n");
  EXPECT_EQ(ReadFILE("damaged.png"), ReadFILE("fresh.png"));
}

// The automatic save goes with the images: other images have none.
TEST_F(ResumeTest, OtherImagesResumeNothing) {
  ASSERT_EQ(RunSCRIPT("wait 2000\nkey F10\nwait 300\nkey Esc\n", {"--autosave", "on"}).status, 0);
  std::filesystem::copy_file(dir / "rom_disk.rom", dir / "other.rom");
  std::fstream(dir / "other.rom", std::ios::in | std::ios::out | std::ios::binary).put('\x01');
  const RunRESULT run = RunSCRIPT("wait 2000\n", {"--resume", "/d:other.rom"});
  EXPECT_NE(run.err.find("no session with these ROM images was saved"), std::string::npos) << run.err;
}
