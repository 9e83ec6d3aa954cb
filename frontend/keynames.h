// Keys by name, as key scripts write them: F1-F10, Esc, Enter and the other
// named keys, a single character for the key that types it on a US layout,
// or a set-1 make code as 0xNN.
#pragma once

#include <cstdint>
#include <string>

bool KeyFROM(const std::string& word, uint8_t& scan);  // false for a word that names no key
std::string KeyNAME(uint8_t scan);                     // a word that KeyFROM reads back as scan
