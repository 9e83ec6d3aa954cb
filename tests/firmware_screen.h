// Runs the real zavemu headless on our firmware in a temporary directory and
// reads the emulated screen back: the PNG frame, and its 40x25 character
// cells matched against the same 8x8 glyphs that the monitor ROM draws.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/font.h"
#include "support.h"

// The build's firmware and samples, next to zavemu.
inline const char* const FirmwareFILES[] = {"monitor2.rom", "rom_disk.rom", "COLOURS.ZAV", "KEYTEST.ZAV",
                                            "SPEAKER.ZAV"};

struct FrameRGB {
  std::vector<uint8_t> rgb;  // 320x200, three bytes a pixel
  bool Lit(int x, int y) const {
    const uint8_t* p = &rgb[size_t(y * 320 + x) * 3];
    return (p[0] | p[1] | p[2]) != 0;
  }
};

inline bool ReadFRAME(const std::filesystem::path& path, FrameRGB& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  if (image.width != 320 || image.height != 200) {
    png_image_free(&image);
    return false;
  }
  frame.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr) != 0;
}

// The character in each cell: a glyph of 20h-7Fh whose set bits are exactly
// the cell's non-black pixels, '?' when none is; rows without trailing blanks.
inline std::vector<std::string> ScreenROWS(const FrameRGB& frame) {
  std::vector<std::string> rows;
  for (int row = 0; row < 25; ++row) {
    std::string text;
    for (int col = 0; col < 40; ++col) {
      uint8_t cell[8] = {};
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          if (frame.Lit(col * 8 + x, row * 8 + y)) cell[y] |= uint8_t(0x80 >> x);
      char shown = '?';
      for (int code = 0x20; code < 0x80 && shown == '?'; ++code)
        if (std::memcmp(cell, Font8x8[code], 8) == 0) shown = char(code);
      text += shown;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

class FirmwareTEST : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* name : FirmwareFILES)
      std::filesystem::copy_file(std::filesystem::path(ZAV_BUILD_DIR) / name, dir / name);
  }

  // Runs the script with the default images in dir; extra arguments follow.
  int Run(const std::string& script, std::vector<std::string> args = {}) const {
    WriteFILE("script.txt", script);
    args.insert(args.begin(), {"--headless", "--script", "script.txt"});
    return RunPROGRAM(dir, ZAV_EMU_BINARY, args).status;
  }

  std::vector<std::string> Screen(const std::string& png) const {
    FrameRGB frame;
    EXPECT_TRUE(ReadFRAME(dir / png, frame)) << png;
    return frame.rgb.empty() ? std::vector<std::string>(25) : ScreenROWS(frame);
  }

  // The frame against a pinned PNG, pixel for pixel. ZAV_UPDATE_GOLDEN=1
  // rewrites the pinned file instead; look at it before committing it.
  void ExpectGOLDEN(const std::string& png, const std::string& golden) const {
    const std::filesystem::path pinned = std::filesystem::path(ZAV_TEST_DATA) / "firmware" / golden;
    const char* update = std::getenv("ZAV_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0) {
      std::filesystem::copy_file(dir / png, pinned, std::filesystem::copy_options::overwrite_existing);
      GTEST_SKIP() << "rewrote " << pinned;
    }
    FrameRGB shot, expected;
    ASSERT_TRUE(ReadFRAME(dir / png, shot)) << png;
    ASSERT_TRUE(ReadFRAME(pinned, expected)) << pinned << " (make it with ZAV_UPDATE_GOLDEN=1)";
    EXPECT_TRUE(shot.rgb == expected.rgb) << png << " differs from " << pinned;
  }
};
