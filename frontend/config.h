// Settings that stay from one session to the next: a small text file read
// before the command line, which wins over it. One setting a line,
// `name = value`, with the long options' names (scale = 2, cpu = 8080); a
// switch takes yes or no, or stands alone for yes. Blank lines and lines
// starting with # are nothing. A line that is no setting is reported with
// the file and its number, and skipped.
#pragma once

#include <string>
#include <vector>

struct ConfigLINE {
  int number;        // from 1
  std::string name;  // without the leading --
  std::string value;
  bool has_value;    // there was an "="
};

// $XDG_CONFIG_HOME/zavemu/zavemu.conf, or ~/.config/zavemu/zavemu.conf;
// empty when neither names an absolute directory.
std::string ConfigPATH();

// The file's lines that name something, in order, each problem of form in
// problems as "FILE:LINE: what". A file that is not there holds nothing; one
// that cannot be read is a problem of its own.
void ConfigREAD(const std::string& path, std::vector<ConfigLINE>& lines, std::vector<std::string>& problems);

// yes, on, true, 1 and no, off, false, 0, in any case; false for anything else.
bool ConfigSWITCH(const std::string& value, bool& on);

std::string ConfigWHERE(const std::string& path, int number);  // "FILE:LINE"
