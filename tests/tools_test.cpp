// zavpack and zavdisk: the files they write, what they refuse, and that the
// console's loader and the monitor take their output; icongen's pictures.
#include <png.h>

#include <fstream>

#include "firmware_screen.h"

using namespace std::string_literals;

namespace {

// Sixteen bytes: fourteen characters, then CR and LF. Header() counts on this length, since the
// fields it adds make up the other sixteen of its 32, and the refusal test cuts a program at
// offset 16 to swap the signature.
const std::string Signature = "Zavik-128 file\r\n";

struct ToolRUN {
  // The exit status as RunPROGRAM gives it: a tool stopped by the time limit comes back with
  // neither 1 nor 2, so a hang does not pass for a refusal.
  int status;
  std::string err;
};

class ToolsTest : public FirmwareTEST {
 protected:
  // Runs a tool from the build in dir; each argument is single-quoted.
  ToolRUN Tool(const std::string& tool, const std::vector<std::string>& args) const {
    // RunPROGRAM changes into dir first, so bare file names in args mean the files that WriteFILE
    // makes and that ReadFILE and Exists look for. ZAV_BUILD_DIR must be a string literal, as it
    // is joined to "/tools/" at compile time.
    const RunRESULT run = RunPROGRAM(dir, ZAV_BUILD_DIR "/tools/" + tool, args);
    return {run.status, run.err};
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir / name); }
};

// The 32 bytes zavpack puts in front of the data.
std::string Header(const std::string& name, unsigned address, unsigned length, uint8_t b28 = 0,
                   uint8_t b29 = 0) {
  // The name may have at most 8 characters: with more, 8 - name.size() wraps to a huge unsigned
  // count and the string constructor throws.
  std::string header = Signature + name + std::string(8 - name.size(), ' ');
  // Low byte first: 2000h becomes 00 20.
  for (unsigned word : {address, length}) header += {char(word & 0xFF), char(word >> 8)};
  // The s suffix keeps both zero bytes; read as a plain C string the literal would be empty and
  // the header 30 bytes long.
  return header + char(b28) + char(b29) + "\0\0"s;
}

// At the cursor: CALL F809h (print the text after the call), then loop.
const std::string PrintPROGRAM = "\xCD\x09\xF8PACKED\0\xC3\x0A\x20"s;

}  // namespace

TEST_F(ToolsTest, ZavpackWritesSignatureHeaderAndData) {
  WriteFILE("prog.bin", "\x01\x02\x03"s);
  struct Case {
    std::vector<std::string> args;
    std::string header;
  };
  // Addresses are hexadecimal with or without 0x or a trailing h. An attribute byte left out is
  // expected as 0, like byte 29 in the third case.
  const Case cases[] = {
      {{"HELLO", "2000"}, Header("HELLO", 0x2000, 3)},
      {{"HELLO", "2000h", "80", "06"}, Header("HELLO", 0x2000, 3, 0x80, 0x06)},
      {{"EIGHTCHR", "0xef00", "0x7f"}, Header("EIGHTCHR", 0xEF00, 3, 0x7F)},
      {{"a b~", "EFFC"}, Header("a b~", 0xEFFC, 3)},  // ends at EFFEh, the last address allowed
  };
  for (const Case& c : cases) {
    // The table holds name, address and then the optional attribute bytes; the two file names
    // belong between them, so the list is put together in two steps.
    std::vector<std::string> args = {c.args[0], c.args[1], "prog.bin", "prog.zav"};
    args.insert(args.end(), c.args.begin() + 2, c.args.end());
    const ToolRUN run = Tool("zavpack", args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // From the second case on, prog.zav is left from the case before, so a tool that did not
    // replace it whole would fail here.
    EXPECT_EQ(ReadFILE("prog.zav"), c.header + "\x01\x02\x03"s) << c.args[0];
  }
}

TEST_F(ToolsTest, ZavpackRefusesBadArgumentsWithUsage) {
  // 256 bytes at EF00h fill memory up to EFFFh, one past the last address allowed, so EF00h is the
  // lowest start refused for this input.
  WriteFILE("prog.bin", std::string(256, '\x55'));
  WriteFILE("empty.bin", "");
  struct Case {
    std::vector<std::string> args;
    std::string why;
  };
  // The name with the bytes C3h and A9h is five bytes long, so it is refused for their values,
  // although the message is the one for a wrong length.
  const Case cases[] = {
      {{}, "expected 4 to 6 arguments"},
      {{"NAME", "100", "prog.bin"}, "expected 4 to 6 arguments"},
      {{"NAME", "100", "prog.bin", "out.zav", "0", "0", "0"}, "expected 4 to 6 arguments"},
      {{"NINECHARS", "100", "prog.bin", "out.zav"}, "the name must be 1 to 8 characters"},
      {{"", "100", "prog.bin", "out.zav"}, "the name must be 1 to 8 characters"},
      {{"CAF\xC3\xA9", "100", "prog.bin", "out.zav"}, "the name must be 1 to 8 characters"},
      {{"NAME", "G000", "prog.bin", "out.zav"}, "bad load address \"G000\""},
      {{"NAME", "10000", "prog.bin", "out.zav"}, "bad load address \"10000\""},
      {{"NAME", "h", "prog.bin", "out.zav"}, "bad load address \"h\""},
      {{"NAME", "EF00", "prog.bin", "out.zav"}, "256 bytes at EF00h reach F000h"},
      {{"NAME", "F800", "prog.bin", "out.zav"}, "256 bytes at F800h reach F000h"},
      {{"NAME", "100", "empty.bin", "out.zav"}, "\"empty.bin\" is empty"},
      {{"NAME", "100", "missing.bin", "out.zav"}, "cannot read \"missing.bin\""},
      {{"NAME", "100", "prog.bin", "out.zav", "100"}, "attribute bytes are two hexadecimal digits"},
      {{"NAME", "100", "prog.bin", "out.zav", "00", "x"}, "attribute bytes are two hexadecimal digits"},
  };
  for (const Case& c : cases) {
    const ToolRUN run = Tool("zavpack", c.args);
    SCOPED_TRACE(c.why);
    EXPECT_EQ(run.status, 2);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test:
    // the message may go on after the reason.
    EXPECT_EQ(run.err.rfind("zavpack: " + c.why, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("\nusage: zavpack NAME ADDRESS INPUT OUTPUT [BYTE28 [BYTE29]]\n"), std::string::npos);
    // The table shares one directory, so a file left by any case would fail this check in the
    // later ones too.
    EXPECT_FALSE(Exists("out.zav"));
  }
}

TEST_F(ToolsTest, ZavdiskChainsRecordsAndPadsWithFF) {
  const std::string first = Header("FIRST", 0x0100, 3) + "\x01\x02\x03"s;
  const std::string second = Header("SECOND", 0x8000, 2) + "\xAA\xBB"s;
  WriteFILE("first.zav", first);
  // The header declares 2 bytes, so the text after AAh BBh must not reach the disk.
  WriteFILE("second.zav", second + "bytes past the declared length");
  const ToolRUN run = Tool("zavdisk", {"disk.rom", "first.zav", "second.zav"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string disk = ReadFILE("disk.rom");
  ASSERT_EQ(disk.size(), 65536u);
  EXPECT_EQ(disk.substr(0, first.size() + second.size()), first + second);
  // The records take 35 + 34 = 69 bytes; npos means that bytes 69 to 65535 are FFh throughout.
  EXPECT_EQ(disk.find_first_not_of('\xFF', first.size() + second.size()), std::string::npos);
}

TEST_F(ToolsTest, ZavdiskRefusesWhatIsNoProgramOrDoesNotFit) {
  const std::string good = Header("GOOD", 0x0100, 3) + "abc";
  WriteFILE("good.zav", good);
  // One byte differs from a good file: the CR of the signature is an LF.
  WriteFILE("lf.zav", "Zavik-128 file\n\n" + good.substr(16));
  // A whole header with no data behind it.
  WriteFILE("short.zav", good.substr(0, 32));
  // The header promises 3 data bytes and 2 are there.
  WriteFILE("cut.zav", good.substr(0, 34));
  WriteFILE("name.zav", Header("BAD\x1F", 0x0100, 3) + "abc");
  // The three bytes would lie at EFFEh, EFFFh and F000h.
  WriteFILE("high.zav", Header("HIGH", 0xEFFE, 3) + "abc");
  // 61,471 + 4,064 bytes leave exactly one FFh; one more data byte leaves none.
  WriteFILE("big.zav", Header("BIG", 0x0000, 0xEFFF) + std::string(0xEFFF, '\0'));
  WriteFILE("fits.zav", Header("FITS", 0x0000, 4032) + std::string(4032, '\0'));
  WriteFILE("over.zav", Header("OVER", 0x0000, 4033) + std::string(4033, '\0'));
  struct Case {
    std::vector<std::string> inputs;
    std::string err;
  };
  const Case cases[] = {
      {{}, "usage: zavdisk OUTPUT PROGRAM.ZAV...\n"},
      {{"good.zav", "missing.zav"}, "zavdisk: \"missing.zav\": cannot read it\n"},
      {{"lf.zav"}, "zavdisk: \"lf.zav\": not a Zavik-128 program file\n"},
      {{"short.zav"}, "zavdisk: \"short.zav\": not a Zavik-128 program file\n"},
      {{"cut.zav"}, "zavdisk: \"cut.zav\": it is shorter than its header says\n"},
      {{"name.zav"}, "zavdisk: \"name.zav\": a name byte lies outside 20h-7Fh\n"},
      {{"high.zav"}, "zavdisk: \"high.zav\": its data would reach F000h\n"},
      {{"big.zav", "over.zav"},
       "zavdisk: \"over.zav\" does not fit: the records need 65536 bytes and one FFh after them, the disk "
       "holds 65536\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"disk.rom"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    const ToolRUN run = Tool("zavdisk", args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
    // Where a good program comes before the refused one, nothing may have been written for it
    // either.
    EXPECT_FALSE(Exists("disk.rom")) << c.err;
  }
  // This run comes after the refusals because it creates the disk.rom whose absence they check.
  const ToolRUN fits = Tool("zavdisk", {"disk.rom", "big.zav", "fits.zav"});
  ASSERT_EQ(fits.status, 0) << fits.err;
  const std::string disk = ReadFILE("disk.rom");
  ASSERT_EQ(disk.size(), 65536u);
  // F01Fh is 61,471, the size of BIG's record, so the second record follows with no gap.
  EXPECT_EQ(disk.substr(0xF01F, 32), Header("FITS", 0x0000, 4032));
  // The data of FITS is zeros, so an FFh in the last byte can only be padding.
  EXPECT_EQ(disk[65535], '\xFF');
}

TEST_F(ToolsTest, PackedProgramRunsFromTheMonitorsRomDisk) {
  WriteFILE("print.bin", PrintPROGRAM);
  // The address must be 2000h: the program's closing jump goes to 200Ah, which is the jump itself
  // only when the 10 bytes before it (the call, the text and its zero) start there.
  ASSERT_EQ(Tool("zavpack", {"PACKED", "2000", "print.bin", "packed.zav"}).status, 0);
  const ToolRUN disk = Tool("zavdisk", {"my_disk.rom", "COLOURS.ZAV", "packed.zav"});
  ASSERT_EQ(disk.status, 0) << disk.err;
  ASSERT_EQ(Run("wait 2000\ntype l\\n\nwait 300\ntype r packed\\n\nwait 300\nshot run.png\n", {"/d:my_disk.rom"}), 0)
      << ReadFILE("err.txt");
  const std::vector<std::string> rows = Screen("run.png");
  EXPECT_EQ(rows[2], "> l");
  EXPECT_EQ(rows[3].substr(0, 8), "COLOURS ");
  // The length is 3 bytes of call, 7 of text with its zero and 3 of jump: 13, or 000Dh.
  EXPECT_EQ(rows[4], "PACKED   2000 000D");
  // The name is typed in small letters and must still find PACKED.
  EXPECT_EQ(rows[5], "> r packed");
  EXPECT_EQ(rows[6], "PACKED");
}

TEST_F(ToolsTest, PackedProgramLoadsWithTheConsolesLoader) {
  WriteFILE("print.bin", PrintPROGRAM);
  ASSERT_EQ(Tool("zavpack", {"PACKED", "2000", "print.bin", "packed.zav", "80", "03"}).status, 0);
  ASSERT_EQ(Run("wait 2000\n"
                "key F10\nwait 300\nkey F5\nwait 50\nkey P\nkey Enter\nwait 50\ntext loaded.txt\n"
                "key Esc\nwait 300\n"
                "key F10\nwait 300\nkey F3\nwait 50\nkey F7\ntype 2000\\n\nwait 300\nshot run.png\n"),
            0)
      << ReadFILE("err.txt");
  std::ifstream in(dir / "loaded.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[22], "Loading file: PACKED   2000h 13/000Dh* (3)");
  EXPECT_EQ(lines[24], "Ok! Press any key");
  // The program prints at the monitor's cursor, after its prompt: Esc,
  // which closed the loader's message, did not reach the line.
  EXPECT_EQ(Screen("run.png")[2], "> PACKED");
}

// Each map character becomes a scale-sized square of its palette colour,
// opaque, or transparent for '.'.
TEST_F(ToolsTest, IconIsTheMapInThePaletteAtWholeMultiples) {
  WriteFILE("icon.txt", "# a comment line\n0f\n.C\n");
  ASSERT_EQ(Tool("icongen", {"icon.txt", "3", "icon.png"}).status, 0);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "icon.png").c_str()));
  // The format has to be set before PNG_IMAGE_SIZE, which takes the bytes per pixel from it: 6 * 6
  // * 4 = 144 here.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  // The size is settled before any pixel is read, because pixel() takes 6 as the row width.
  ASSERT_EQ(image.width, 6u);
  ASSERT_EQ(image.height, 6u);
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = &rgba[size_t(y * 6 + x) * 4];
    // Packs a pixel as RRGGBBAA. The cast keeps a red of 80h or more from being shifted into the
    // sign bit of an int.
    return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      // Dividing by the scale of 3 turns a pixel back into its map cell: x = 4, y = 5 gives
      // wanted[1][1], the C.
      const uint32_t wanted[2][2] = {{0x000000FF, 0xFFFFFFFF}, {0x00000000, 0xFF5555FF}};
      EXPECT_EQ(pixel(x, y), wanted[y / 3][x / 3]) << x << "," << y;
    }
  }
}

TEST_F(ToolsTest, IcongenRefusesBadMapsAndScales) {
  struct Case {
    std::string map;
    std::string scale;
    int status;
    std::string err_has;
  };
  // A fault in the map exits with 1, a scale out of range with 2. Rows in the messages count from
  // 1.
  const Case cases[] = {
      {"00\n00\n00\n", "1", 1, "an icon is square, not 3 rows of 2"},
      {"# only a comment\n", "1", 1, "an icon is square, not 0 rows of 0"},
      {"00\n0\n", "1", 1, "icon.txt:2: 1 pixels where the first row has 2"},
      {"0g\n00\n", "1", 1, "icon.txt:1: 'g' is neither a hex digit nor '.'"},
      {"00\n00\n", "0", 2, "the scale is 1-64, not 0"},
      {"00\n00\n", "65", 2, "the scale is 1-64, not 65"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err_has);
    WriteFILE("icon.txt", c.map);
    const ToolRUN run = Tool("icongen", {"icon.txt", c.scale, "icon.png"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
    EXPECT_FALSE(Exists("icon.png"));
  }
  // A map that cannot be read exits with 1 like a bad one, unlike zavpack, which gives 2 for an
  // unreadable input.
  const ToolRUN missing = Tool("icongen", {"none.txt", "1", "icon.png"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read none.txt"), std::string::npos) << missing.err;
}
