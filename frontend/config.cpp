/*
 * Finds the settings file, turns its lines into names and values, and reads yes/no words.
 * ConfigREAD goes through the file in order, passes over blank and comment lines, and hands the
 * others to ReadLINE, which checks only their form; whether a setting exists or its value fits is
 * not looked at here. A bad line adds a problem and the reading goes on. Nothing is kept between
 * calls.
 */
#include "frontend/config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string Trimmed(const std::string& text) {
  // The \r is trimmed so that lines ending in CR LF read the same.
  const size_t start = text.find_first_not_of(" \t\r");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

bool NameCHAR(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// One line: false with the problem when it names nothing a setting could be.
bool ReadLINE(const std::string& raw, ConfigLINE& line, std::string& problem) {
  // Only the first = divides, so "--a = b=c" gives the name a and the value b=c. Without one the
  // whole line is the name.
  const size_t equals = raw.find('=');
  line.has_value = equals != std::string::npos;
  line.name = Trimmed(raw.substr(0, equals));
  line.value = line.has_value ? Trimmed(raw.substr(equals + 1)) : "";
  if (line.name.rfind("--", 0) == 0) line.name.erase(0, 2);
  if (line.name.empty()) {
    problem = "a line without a setting's name";
    return false;
  }
  if (!std::all_of(line.name.begin(), line.name.end(), NameCHAR)) {
    problem = "\"" + line.name + "\" is no setting's name (write name = value)";
    return false;
  }
  return true;
}

}  // namespace

std::string ConfigPATH() {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && home[0] == '/') base = fs::path(home) / ".config";
  else return "";
  return (base / "zavemu" / "zavemu.conf").string();
}

std::string ConfigWHERE(const std::string& path, int number) { return path + ":" + std::to_string(number); }

void ConfigREAD(const std::string& path, std::vector<ConfigLINE>& lines, std::vector<std::string>& problems) {
  std::error_code why;
  if (!std::filesystem::exists(path, why)) return;
  std::ifstream file(path, std::ios::binary);
  // A directory exists too and may even open as a stream, so the file type is tested as well.
  if (!std::filesystem::is_regular_file(path, why) || !file) {
    problems.push_back(path + ": cannot be read, so none of its settings is taken");
    return;
  }
  std::string raw;
  for (int number = 1; std::getline(file, raw); ++number) {
    const std::string trimmed = Trimmed(raw);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    ConfigLINE line{number, "", "", false};
    std::string problem;
    if (ReadLINE(trimmed, line, problem)) lines.push_back(line);
    else problems.push_back(ConfigWHERE(path, number) + ": " + problem + "; the line is skipped");
  }
}

bool ConfigSWITCH(const std::string& value, bool& on) {
  const std::string word = Lower(value);
  for (const char* yes : {"yes", "on", "true", "1"})
    if (word == yes) return on = true;
  // The assignment yields false, so it is negated to report that the word was understood; when no
  // word matches, on is left untouched.
  for (const char* no : {"no", "off", "false", "0"})
    if (word == no) return !(on = false);
  return false;
}
