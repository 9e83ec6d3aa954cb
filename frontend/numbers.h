// Numbers as the help page and the key scripts write them: decimal digits,
// and a point where a fraction is allowed. The C library's conversions
// would also take blanks before them, a sign, hexadecimal (0x10) and an
// exponent.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

inline bool WholeNUMBER(const std::string& text, unsigned long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, value);
  return fault == std::errc() && stop == end;
}

inline bool DecimalNUMBER(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  return fault == std::errc() && stop == end;
}
