// The page's host actions on files: it keeps no machine states, and its
// screenshots are made by the browser, which has its own PNG encoder.
#include <string>

#include "frontend/session.h"

namespace {

bool NotHERE(const char* what) {
  SessionTELL(std::string(what) + " are not kept in the page");
  return false;
}

}  // namespace

bool ActSAVE(const std::string&) { return NotHERE("machine states"); }
bool ActRESTORE(const std::string&) { return NotHERE("machine states"); }
bool ActSHOT(const std::string&) { return NotHERE("screenshots of the machine"); }
bool ActSLOT(HostACTION, const std::string&) { return NotHERE("save slots"); }
