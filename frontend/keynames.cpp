/*
 * Turns the words of key scripts into scan codes and back. KeyFROM tries the name table, then F1
 * to F10, then a single character, then a hex code, and the first match wins. KeyNAME goes the
 * other way, and reads a character back through KeyFROM before using it as a name.
 */
#include "frontend/keynames.h"

#include <cstdio>
#include <cstdlib>

#include "platform/pckeyboard.h"

namespace {

struct NamedKEY {
  const char* name;
  uint8_t scan;
};

constexpr NamedKEY NamedKEYS[] = {
    {"Esc", SCAN_ESC}, {"Enter", SCAN_ENTER}, {"Tab", SCAN_TAB}, {"Backspace", SCAN_BACKSPACE},
    {"Space", SCAN_SPACE}, {"LShift", SCAN_LSHIFT}, {"RShift", SCAN_RSHIFT}, {"Ctrl", SCAN_CTRL},
    {"Alt", SCAN_ALT}, {"CapsLock", SCAN_CAPSLOCK}, {"Up", SCAN_UP}, {"Down", SCAN_DOWN},
    {"Left", SCAN_LEFT}, {"Right", SCAN_RIGHT}, {"Home", SCAN_HOME}, {"End", SCAN_END},
    {"PgUp", SCAN_PGUP}, {"PgDn", SCAN_PGDN}, {"Insert", SCAN_INSERT}, {"Delete", SCAN_DELETE},
    {"F11", SCAN_F11}, {"F12", SCAN_F12},
};

bool FunctionKEY(const std::string& word, uint8_t& scan) {
  if (word.size() < 2 || word[0] != 'F' || word.find_first_not_of("0123456789", 1) != std::string::npos) return false;
  const int n = std::atoi(word.c_str() + 1);
  if (n < 1 || n > 10) return false;
  // F1 to F10 have consecutive codes, so F10 is SCAN_F1 + 9; F11 and F12 do not follow on and come
  // from the table.
  scan = static_cast<uint8_t>(SCAN_F1 + n - 1);
  return true;
}

bool CodeKEY(const std::string& word, uint8_t& scan) {
  if (word.size() != 4 || word.compare(0, 2, "0x") != 0) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(word.c_str() + 2, &end, 16);
  // The end check refuses 0x1G, where strtoul stops at the G; bit 7 marks a release in set 1, so
  // codes end at 0x7F.
  if (*end != '\0' || value < 1 || value > 0x7F) return false;
  scan = static_cast<uint8_t>(value);
  return true;
}

bool NamesKEY(const std::string& word, uint8_t scan) {
  uint8_t named = 0;
  return KeyFROM(word, named) && named == scan;
}

}  // namespace

bool KeyFROM(const std::string& word, uint8_t& scan) {
  for (const NamedKEY& key : NamedKEYS)
    if (word == key.name) return scan = key.scan, true;
  if (FunctionKEY(word, scan)) return true;
  bool shifted = false;
  // Whether the character needs Shift is dropped here: only the key is returned.
  if (word.size() == 1) return CharKEY(word[0], scan, shifted);
  return CodeKEY(word, scan);
}

// The character a key types unshifted names it, unless another key types
// the same character (the keypad's minus and the main one, say).
std::string KeyNAME(uint8_t scan) {
  for (const NamedKEY& key : NamedKEYS)
    if (key.scan == scan) return key.name;
  char name[8];
  if (scan >= SCAN_F1 && scan <= SCAN_F10) {
    std::snprintf(name, sizeof name, "F%d", scan - SCAN_F1 + 1);
    return name;
  }
  const char typed = static_cast<char>(BiosCODE(scan, 0) & 0xFF);
  if (typed > ' ' && typed < 0x7F && NamesKEY(std::string(1, typed), scan)) return std::string(1, typed);
  // The keypad's minus ends up here as 0x4A, since "-" reads back as the main key.
  std::snprintf(name, sizeof name, "0x%02X", scan & 0x7F);
  return name;
}
