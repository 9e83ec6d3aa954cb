// The file picker over real temporary directory trees, read from the text screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/hostlink.h"
#include "frontend/session.h"
#include "frontend/headless/headless.h"
#include "platform/pckeyboard.h"
#include "platform/platform.h"
#include "platform/textscreen.h"
#include "support.h"

namespace fs = std::filesystem;

namespace {

// Drives GetFileNAME with key codes over directory trees built on disk, then checks its return
// code, the name it gives, the process's current directory and the cells left in TextSCREEN. A
// test builds its tree under the fixture's temporary directory, queues keys that end in Enter or
// Esc, and calls the picker, which starts from the current directory. ListORDER works out the
// expected order on its own, and EntryCOL and EntryROW turn a place into a screen position, so
// tests speak of entries by index. Two tests replace the host's wait hook instead, to act while
// the picker waits for a key.
enum : uint16_t {
  KEY_ESC = 0x011B, KEY_ENTER = 0x1C0D, KEY_SPACE = 0x3920, KEY_UP = 0x4800, KEY_DOWN = 0x5000,
  KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00, KEY_HOME = 0x4700, KEY_END = 0x4F00,
};

// Packs the key like the constants above, scan code in the high byte and character in the low one.
// The cast to uint8_t keeps a negative char from spreading its sign over the scan code.
uint16_t Letter(char c) {
  uint8_t scan = 0;
  bool shifted = false;
  CharKEY(c, scan, shifted);
  return uint16_t(scan << 8 | uint8_t(c));
}

class PickerTest : public PowerOnTest {
 protected:
  void SetUp() override {
    PowerOnTest::SetUp();
    HeadlessSTART(ScriptEND::FAIL);
    SetDisplayMODE(MODE_TEXT);
    // GetFileNAME is given only an extension, so the directory it lists first is the process's
    // current one.
    fs::current_path(dir);
  }
  void TearDown() override {
    // Step out of the tree before the base class tears down: a process whose current directory has
    // been deleted gets an error when it asks for it.
    fs::current_path(fs::temp_directory_path());
    TempDirTest::TearDown();
  }
  // The number is padded to three digits so that name order is number order up to 1000 files. In a
  // directory with nothing else, file i is entry i + 1, after "..".
  void MakeFILES(const fs::path& where, int count) const {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d.zav", i);
      std::ofstream(where / name) << "x";
    }
  }
  // The temporary directory may be reached through a symbolic link, while the current path is
  // reported resolved, so comparisons need the canonical form.
  fs::path dir_real() const { return fs::canonical(dir); }
};

void Queue(const std::vector<uint16_t>& keys) {
  for (uint16_t key : keys) KeyQUEUE(key);
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ::toupper);
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ::tolower);
  return text;
}

// What the picker should list in where: "..", the sub-directories and then
// the .zav files, each group by name without regard to case, hidden names left out.
std::vector<std::string> ListORDER(const fs::path& where) {
  std::vector<std::string> dirs, files;
  for (const fs::directory_entry& entry : fs::directory_iterator(where)) {
    const std::string name = entry.path().filename().string();
    const std::string lower = Lower(name);
    // The iterator yields neither "." nor "..", so this drops hidden names only, and ".." has to
    // be added by hand below.
    if (name[0] == '.') continue;
    // Directories are tested first, so one named OLD.ZAV lands in its own group and not among the
    // files as well.
    if (entry.is_directory())
      dirs.push_back(name);
    else if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".zav") == 0)
      files.push_back(name);
  }
  // Names that differ only in case fall back to byte order, which gives them a fixed place:
  // Demo.zav comes before demo.zav.
  const auto by_name = [](const std::string& a, const std::string& b) {
    return Lower(a) != Lower(b) ? Lower(a) < Lower(b) : a < b;
  };
  std::sort(dirs.begin(), dirs.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  dirs.insert(dirs.begin(), "..");
  dirs.insert(dirs.end(), files.begin(), files.end());
  return dirs;
}

// The 12-character field of entry index as drawn, and its attribute.
int EntryCOL(int index) { return 3 + 17 * (index / 20) + 2; }
// Places run down columns of 20, on rows 3 to 22. Place 45 is in the third column: its item starts
// at column 37, its name two further on at 39, and its row is 3 + 5 = 8.
int EntryROW(int index) { return 3 + index % 20; }
// Rows and columns count from 1, string and array positions from 0. The index is a place on the
// screen, valid from 0 to 60; it equals the list entry only while the list is not scrolled.
std::string ShownAT(int index) { return TextROW(EntryROW(index)).substr(EntryCOL(index) - 1, 12); }
uint8_t AttrAT(int index) { return TextSCREEN[EntryROW(index) - 1][EntryCOL(index) - 1].attr; }

// Rows 1 and 2: the heading, with a path over 80 characters cut to its last 77.
std::string Heading(const std::string& path) {
  std::string text = "The directory of \"";
  // A path of exactly 80 characters stays whole; one of 81 becomes three dots and its last 77,
  // again 80.
  text += path.size() > 80 ? "..." + path.substr(path.size() - 77) : path;
  text += "\":";
  // At most 18 + 80 + 2 = 100 characters are in use, so this only pads to two full rows and never
  // cuts.
  text.resize(160, ' ');
  return text;
}

// Pads to the field's width. Longer text would be cut without notice, so a long name must be
// passed in the shortened form the picker draws.
std::string Field(std::string text) {
  text.resize(12, ' ');
  return text;
}

// A directory removed after the listing and before it is chosen.
fs::path Vanishing;
// Runs as the host's wait hook, when the listing is already on screen. The first call removes the
// directory and chooses entry 1; clearing Vanishing marks that as done. A second call means the
// choice did not end the picker, so it records a failure and sends Esc to keep the test from
// hanging.
void VanishAndCHOOSE() {
  if (!Vanishing.empty()) {
    fs::remove(Vanishing);
    Vanishing.clear();
    KeyQUEUE(KEY_DOWN);
    KeyQUEUE(KEY_ENTER);
  } else {
    ADD_FAILURE() << "the picker went on waiting";
    KeyQUEUE(KEY_ESC);
  }
}

}  // namespace

TEST_F(PickerTest, ListsDirectoriesThenFilesFolded) {
  for (const char* sub : {"GAMES", "OLD.ZAV", "Tools"}) fs::create_directory(dir / sub);
  // Only the three names that end in .zav, in whatever case, count. In a.zav.txt the extension is
  // in the middle, so it must be left out.
  for (const char* file : {"DEMO.ZAV", "README.TXT", "lower.zav", "Mixed.Zav", "noext", "a.zav.txt"})
    WriteFILE(file, "x");
  const std::vector<std::string> order = ListORDER(dir);
  ASSERT_EQ(order.size(), 7u);  // .., three directories, three program files
  Queue({KEY_ESC});
  std::string name = "untouched";
  // Esc returns 27, the character code in the low byte of KEY_ESC, and leaves the caller's name as
  // it was.
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  EXPECT_EQ(name, "untouched");

  EXPECT_EQ(TextROW(1) + TextROW(2), Heading(dir_real().string()));
  for (int i = 0; i < 7; ++i) {
    const bool is_dir = i < 4;
    SCOPED_TRACE(order[size_t(i)]);
    EXPECT_EQ(ShownAT(i), Field(is_dir ? Upper(order[size_t(i)]) : Lower(order[size_t(i)])));
    // Entry 0 was selected when Esc came, so this also checks that the highlight is taken off
    // before the picker returns.
    EXPECT_EQ(AttrAT(i), ATTR_NORMAL);
  }
  EXPECT_EQ(ShownAT(0), "..          ");
  EXPECT_EQ(ShownAT(7), std::string(12, ' '));  // nothing else, OLD.ZAV only once
  EXPECT_EQ(TextATTR, ATTR_NORMAL);
}

TEST_F(PickerTest, ItemsHaveFixedPlacesAndOnlySixtyOneAreDrawn) {
  struct Case {
    int index, col, row;
  };
  const Case cases[] = {{0, 3, 3}, {19, 3, 22}, {20, 20, 3}, {45, 37, 8}, {59, 37, 22}, {60, 54, 3}};
  for (const Case& c : cases) {
    SetDisplayMODE(MODE_TEXT);
    // Highlighted first, then plain on the same place, so the second pass proves that a plain draw
    // clears the inverse cells.
    for (int highlight : {1, 0}) {
      SCOPED_TRACE(c.index);
      EXPECT_EQ(PrITEM(highlight, c.index, "abcdefghijkl"), 0);
      const std::string row = TextROW(c.row);
      // An item is 17 cells: two blanks, the 12-character name and three blanks. The highlight
      // covers the first 16, and the last stays normal as a gap before the next column.
      EXPECT_EQ(row.substr(size_t(c.col - 1), 17), "  abcdefghijkl   ");
      for (int col = c.col; col < c.col + 16; ++col)
        EXPECT_EQ(TextSCREEN[c.row - 1][col - 1].attr, highlight ? ATTR_INVERSE : ATTR_NORMAL);
      EXPECT_EQ(TextSCREEN[c.row - 1][c.col + 15].attr, ATTR_NORMAL);
    }
  }
  // Start from a blank screen, so the row check at the end sees only what the refused calls might
  // have written.
  SetDisplayMODE(MODE_TEXT);
  for (int index : {61, 79, 300, -1}) {
    EXPECT_EQ(PrITEM(1, index, "abcdefghijkl"), -1);
    EXPECT_EQ(TextATTR, ATTR_NORMAL);
  }
  for (int row = 1; row <= TEXT_ROWS; ++row) EXPECT_EQ(TextROW(row), std::string(80, ' '));
}

TEST_F(PickerTest, CursorKeysMoveOverFortyFiveEntries) {
  MakeFILES(dir, 44);  // with "..", 45 entries
  const std::vector<std::string> order = ListORDER(dir);
  ASSERT_EQ(order.size(), 45u);
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int index;
  };
  const std::vector<uint16_t> to5(5, KEY_DOWN), to3(3, KEY_DOWN);
  // The keys are taken by value, so the shared prefixes to5 and to3 stay unchanged from case to
  // case.
  auto then = [](std::vector<uint16_t> keys, std::initializer_list<uint16_t> more) {
    keys.insert(keys.end(), more);
    return keys;
  };
  // Right adds 20 and, past the end, returns to the same row of the first column: 5, 25, then 5
  // again since 45 does not exist. Left from the first column goes to the last column that has
  // that row: 3 goes to 43, but 5 only to 25. Cases that would end on entry 0 add a Down, to tell
  // a real move from none.
  const Case cases[] = {
      {"Right from 5", then(to5, {KEY_RIGHT}), 25},
      {"Right from 25 back to 5", then(to5, {KEY_RIGHT, KEY_RIGHT}), 5},
      {"Left from 5", then(to5, {KEY_LEFT}), 25},
      {"Left from 3", then(to3, {KEY_LEFT}), 43},
      {"Left from 43", then(to3, {KEY_LEFT, KEY_LEFT}), 23},
      {"Up from 0 to the last", {KEY_UP}, 44},
      {"Down from the last to 0", {KEY_UP, KEY_DOWN, KEY_DOWN}, 1},
      {"End", {KEY_END}, 44},
      {"Right from 44", {KEY_END, KEY_RIGHT}, 4},
      {"Home", {KEY_END, KEY_HOME, KEY_DOWN}, 1},
      {"unlisted keys", {0x3B00, 0x0231, KEY_DOWN, 0x5300, 0x0F09}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Queue(c.keys);
    KeyQUEUE(KEY_ENTER);
    std::string name;
    ASSERT_EQ(GetFileNAME("ZAV", name), 0);
    EXPECT_EQ(name, order[size_t(c.index)]);
    // A key left over would be read by the next case's picker and shift its result.
    EXPECT_FALSE(KeyPENDING());
  }
}

// A list longer than the screen scrolls by whole columns to show the selection.
TEST_F(PickerTest, EndOnSeventyEntriesScrollsTheLastIntoView) {
  MakeFILES(dir, 69);
  const std::vector<std::string> order = ListORDER(dir);
  ASSERT_EQ(order.size(), 70u);
  Queue({KEY_END, KEY_ENTER});
  std::string name;
  ASSERT_EQ(GetFileNAME("ZAV", name), 0);
  EXPECT_EQ(name, order[69]);
  // Entry 69 lies beyond the last place, 60, so the list moves on by one column of 20: place 0
  // shows entry 20, and entry 69 is at place 49.
  for (int place = 0; place < 50; ++place) EXPECT_EQ(ShownAT(place), Field(order[size_t(place + 20)])) << place;
  for (int place = 50; place <= 60; ++place) EXPECT_EQ(ShownAT(place), std::string(12, ' ')) << place;
  // Entries 60 to 69 fill rows 3 to 12 of the third column, so from row 13 down everything from
  // column 37 on is blank.
  for (int row = 13; row <= TEXT_ROWS; ++row) EXPECT_EQ(TextROW(row).substr(36), std::string(44, ' '));

  // Home scrolls back to the layout of a list that fits.
  Queue({KEY_END, KEY_HOME, KEY_ESC});
  ASSERT_EQ(GetFileNAME("ZAV", name), 27);
  for (int place = 0; place <= 60; ++place) EXPECT_EQ(ShownAT(place), Field(order[size_t(place)])) << place;
}

TEST_F(PickerTest, NamesAreOpenedAsTheHostSpellsThem) {
  struct Case {
    const char* file;
    const char* shown;
  };
  // A stem over eight characters keeps its first four and last three around a "~", so that with
  // .zav it fills the 12-character field. The name returned is the host's full spelling, not the
  // one shown.
  const Case cases[] = {
      {"abcdefgh.zav", "abcdefgh.zav"},
      {"UPPER.ZAV", "upper.zav   "},
      {"Mixed.zAv", "mixed.zav   "},
      {"a-long-program-name.zav", "a-lo~ame.zav"},
      {"with space.zav", "with~ace.zav"},
      {"tab\there.zav", "tab?here.zav"},  // a control character would move the cursor
  };
  int case_number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each file gets a directory of its own, so it is entry 1 and a single Down reaches it.
    const fs::path sub = dir / std::to_string(++case_number);
    fs::create_directory(sub);
    fs::current_path(sub);
    std::ofstream(sub / c.file) << "x";
    Queue({KEY_DOWN, KEY_SPACE});
    std::string name;
    ASSERT_EQ(GetFileNAME("ZAV", name), 0);
    EXPECT_EQ(name, c.file);
    EXPECT_EQ(ShownAT(1), c.shown);
    // The name comes back without a directory, so it opens only because the current directory is
    // still the one listed.
    EXPECT_TRUE(fs::is_regular_file(name));
  }
}

TEST_F(PickerTest, LetterKeysMoveToTheNextEntryWithThatLetter) {
  for (const char* file : {"demo.zav", "disk.zav", "game.zav"}) WriteFILE(file, "x");
  const std::vector<std::string> order = ListORDER(dir);
  std::vector<std::string> with_d;
  for (const std::string& name : order)
    if (name[0] == 'd') with_d.push_back(name);
  ASSERT_EQ(with_d.size(), 2u);
  struct Case {
    std::vector<uint16_t> keys;
    std::string name;
  };
  // The search starts after the selected entry and ignores case, which is why a second d moves on
  // from demo.zav to disk.zav.
  const Case cases[] = {
      {{Letter('g')}, "game.zav"},
      {{Letter('G')}, "game.zav"},
      {{Letter('d')}, with_d[0]},
      {{Letter('d'), Letter('D')}, with_d[1]},
      {{Letter('d'), Letter('d'), Letter('d')}, with_d[0]},  // round the list
      {{Letter('g'), Letter('x'), Letter('g')}, "game.zav"},  // no x: it stays; g finds itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Queue(c.keys);
    KeyQUEUE(KEY_ENTER);
    std::string name;
    ASSERT_EQ(GetFileNAME("ZAV", name), 0);
    EXPECT_EQ(name, c.name);
  }
}

TEST_F(PickerTest, DirectoriesAreEnteredAndEscKeepsTheLastListed) {
  fs::create_directories(dir / "GAMES" / "DEEP");
  std::ofstream(dir / "GAMES" / "DEEP" / "x.zav") << "x";
  // GAMES is entry 1; in it, DEEP is entry 1 again; in DEEP, Esc.
  Queue({KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC});
  std::string name;
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  // Entering a directory changes the process's current directory, and Esc does not change it back.
  EXPECT_EQ(fs::current_path(), dir_real() / "GAMES" / "DEEP");
  EXPECT_EQ(ShownAT(1), "x.zav       ");
  // The heading can run over from row 1 to row 2, so the rows are joined before searching.
  EXPECT_NE((TextROW(1) + TextROW(2)).find("/GAMES/DEEP\":"), std::string::npos);

  // ".." lists the parent with the selection back on entry 0, so a second
  // Enter goes up once more.
  Queue({KEY_ENTER, KEY_ENTER, KEY_ESC});
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  EXPECT_EQ(fs::current_path(), dir_real());
  EXPECT_EQ(ShownAT(1), "GAMES       ");
}

TEST_F(PickerTest, EmptyDirectoryListsOnlyTheWayUp) {
  fs::create_directory(dir / "EMPTY");
  fs::current_path(dir / "EMPTY");
  Queue({KEY_DOWN, KEY_UP, KEY_UP, KEY_END, KEY_LEFT, KEY_RIGHT, Letter('e'), KEY_ESC});
  std::string name;
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  EXPECT_EQ(ShownAT(0), "..          ");
  for (int row = 4; row <= TEXT_ROWS; ++row) EXPECT_EQ(TextROW(row), std::string(80, ' '));
  // Every move stayed on "..": Enter goes up, where EMPTY is listed.
  Queue({KEY_DOWN, KEY_UP, KEY_END, KEY_ENTER, KEY_ESC});
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  EXPECT_EQ(fs::current_path(), dir_real());
  EXPECT_EQ(ShownAT(1), "EMPTY       ");
}

TEST_F(PickerTest, ThreeHundredFilesAreAllReachable) {
  MakeFILES(dir, 300);
  const std::vector<std::string> order = ListORDER(dir);
  ASSERT_EQ(order.size(), 301u);
  struct Case {
    std::vector<uint16_t> keys;
    int index;
  };
  // With entries 0 to 300, Left from 0 lands on 300, but Left from 1 stops at 281 because 301 does
  // not exist. End then Right goes from 300 to 300 % 20 = 0.
  const Case cases[] = {
      {{KEY_END}, 300},
      {{KEY_LEFT}, 300},            // 0 + 20 * 15
      {{KEY_DOWN, KEY_LEFT}, 281},  // 1 + 20 * 14
      {{KEY_UP, KEY_UP}, 299},
      {{KEY_END, KEY_RIGHT, KEY_DOWN}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Queue(c.keys);
    KeyQUEUE(KEY_ENTER);
    std::string name;
    ASSERT_EQ(GetFileNAME("ZAV", name), 0);
    EXPECT_EQ(name, order[size_t(c.index)]);
  }
  // Checks the screen left by the last case, which ended on entry 1 with the list scrolled back to
  // its start. Keep that case last.
  for (int i = 0; i <= 60; ++i) EXPECT_EQ(ShownAT(i), Field(order[size_t(i)]));
  for (int row = 4; row <= TEXT_ROWS; ++row) EXPECT_EQ(TextROW(row).substr(53), std::string(27, ' '));
}

TEST_F(PickerTest, ADirectoryThatCannotBeEnteredIsReturnedAsTheChoice) {
  fs::create_directory(dir / "GONE");
  Vanishing = dir / "GONE";
  // Take the current host and change its wait only, so the other hooks go on working. No key is
  // queued beforehand, which makes the picker reach the hook.
  HostLINK host = CurrentHOST();
  host.wait = VanishAndCHOOSE;
  UseHOST(host);
  std::string name;
  // A directory that cannot be entered returns 0, just like a chosen file, so a caller must not
  // take 0 as proof that the name exists or is a file.
  EXPECT_EQ(GetFileNAME("ZAV", name), 0);
  EXPECT_EQ(name, "GONE");
  EXPECT_EQ(fs::current_path(), dir_real());
}

TEST_F(PickerTest, ALongPathIsShortenedToItsEndAboveTheList) {
  fs::path deep = dir;
  // The twelve levels add 10 * 8 + 2 * 9 = 98 characters with their separators, so the path passes
  // 80 wherever the temporary directory lies.
  for (int i = 0; i < 12; ++i) deep /= "level-" + std::to_string(i);
  fs::create_directories(deep);
  fs::current_path(deep);
  const std::string path = fs::current_path().string();
  ASSERT_GT(path.size(), 80u);
  KeyQUEUE(KEY_ESC);
  std::string name;
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  EXPECT_EQ(TextROW(1) + TextROW(2), Heading(path));
  EXPECT_NE(TextROW(1).find("\"..."), std::string::npos);
  EXPECT_EQ(ShownAT(0), "..          ");
}

TEST_F(PickerTest, GroupsAreSortedWithoutRegardToCaseAndDotNamesHidden) {
  for (const char* sub : {"zulu", "Alpha", ".git", "beta", "ALPHA2"}) fs::create_directory(dir / sub);
  for (const char* file : {"Zeta.zav", "alpha.zav", ".hidden.zav", "BETA.ZAV", "beta2.Zav", "a.txt"})
    WriteFILE(file, "x");
  KeyQUEUE(KEY_ESC);
  std::string name;
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  // Sorting by bytes would put ALPHA2 before Alpha. The empty last item checks that the place
  // after the list is blank, with .git, .hidden.zav and a.txt left out.
  const char* const shown[] = {"..", "ALPHA", "ALPHA2", "BETA", "ZULU",
                               "alpha.zav", "beta.zav", "beta2.zav", "zeta.zav", ""};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ShownAT(i), Field(shown[i])) << i;
}

TEST_F(PickerTest, NamesThatDifferLookDifferent) {
  for (const char* sub : {"a-very-long-directory-2", "a-very-long-directory-1"}) fs::create_directory(dir / sub);
  // Kept in the picker's order, since the loop below reaches files[i] by counting Downs. Demo.zav
  // and demo.zav are two files only on a file system that tells case apart.
  const char* const files[] = {"Demo.zav", "demo.zav", "LONGNAMEXXXX1.ZAV", "LONGNAMEXXXX2.ZAV",
                               "report-2023-feb-final.zav", "report-2023-jan-final.zav"};
  for (const char* file : files) WriteFILE(file, "x");
  // When a shortened name is already taken, the later entry ends its stem in "~2" instead: both
  // reports would be repo~nal.zav, so the second is report~2.zav. The LONGNAME pair differs in its
  // last three characters and needs no number. Directories here have no extension and use all 12
  // characters.
  const char* const shown[] = {"..", "A-VERY~ORY-1", "A-VERY~ORY-2", "demo.zav", "demo~2.zav",
                               "long~xx1.zav", "long~xx2.zav", "repo~nal.zav", "report~2.zav"};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(files[i]);
    // Entries 0 to 2 are ".." and the two directories, so files[i] is i + 3 Downs from the start.
    Queue(std::vector<uint16_t>(size_t(i + 3), KEY_DOWN));
    KeyQUEUE(KEY_ENTER);
    std::string name;
    ASSERT_EQ(GetFileNAME("ZAV", name), 0);
    EXPECT_EQ(name, files[i]);  // each field opens its own file
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ShownAT(i), Field(shown[i])) << i;

  // A trailing blank is invisible in the field.
  fs::create_directories(dir / "blanks" / "GAMES");
  fs::create_directory(dir / "blanks" / "GAMES ");
  fs::current_path(dir / "blanks");
  KeyQUEUE(KEY_ESC);
  std::string name;
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  EXPECT_EQ(ShownAT(1), "GAMES       ");
  // The number goes after the trailing blank, which makes the blank visible and sets this entry
  // apart from GAMES.
  EXPECT_EQ(ShownAT(2), "GAMES ~2    ");
}

namespace {

// The field drawn highlighted: empty when none is, "several" when more than one is.
std::string HighlightedFIELD() {
  std::string found;
  for (int place = 0; place <= 60; ++place) {
    if (AttrAT(place) != ATTR_INVERSE) continue;
    if (!found.empty()) return "several";
    found = ShownAT(place);
  }
  return found;
}

// At every key wait, what is highlighted; then the next key.
std::vector<uint16_t> FedKEYS;
// The hook takes no arguments, so its position and records live outside it, and a test must reset
// them before calling the picker.
size_t NextFED = 0;
std::vector<std::string> SeenHIGHLIGHTS;
// Records before it feeds, so record i is the selection that key i acts on. Giving one key per
// wait lets the picker redraw between records, and Esc after the last key ends a picker that would
// go on waiting.
void SeeAndFEED() {
  SeenHIGHLIGHTS.push_back(HighlightedFIELD());
  KeyQUEUE(NextFED < FedKEYS.size() ? FedKEYS[NextFED++] : uint16_t(KEY_ESC));
}

}  // namespace

TEST_F(PickerTest, TheSelectionIsAlwaysDrawn) {
  MakeFILES(dir, 150);
  for (const char* file : {"zz1.zav", "zz2.zav", "zz3.zav", "zz4.zav", "zz5.zav"}) WriteFILE(file, "x");
  const std::vector<std::string> order = ListORDER(dir);
  ASSERT_EQ(order.size(), 156u);
  NextFED = 0;
  SeenHIGHLIGHTS.clear();
  // Entry 0 is "..", 1 to 150 are the f files and 151 to 155 the zz files. So z goes from 0 to
  // 151, two Lefts to 111, Right to 131 and f to 132. Right gives 152, and Right again wraps to
  // 152 % 20 = 12, as 172 does not exist.
  FedKEYS = {KEY_END,  KEY_UP,    KEY_HOME,  KEY_UP,    KEY_DOWN,  Letter('z'), KEY_LEFT, KEY_LEFT,
             KEY_RIGHT, Letter('f'), KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_HOME,    KEY_ESC};
  // The selection before each of those keys.
  const int selected[] = {0, 155, 154, 0, 155, 0, 151, 131, 111, 131, 132, 152, 12, 152, 0};
  HostLINK host = CurrentHOST();
  host.wait = SeeAndFEED;
  UseHOST(host);
  std::string name;
  EXPECT_EQ(GetFileNAME("ZAV", name), 27);
  // One record for each key: a picker that waited more or less often would put the two lists out
  // of step.
  ASSERT_EQ(SeenHIGHLIGHTS.size(), std::size(selected));
  for (size_t i = 0; i < SeenHIGHLIGHTS.size(); ++i)
    EXPECT_EQ(SeenHIGHLIGHTS[i], Field(order[size_t(selected[i])])) << "before key " << i;
}
