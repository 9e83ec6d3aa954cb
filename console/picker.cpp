// The file picker: the sub-directories of the current directory and its
// files of one extension in four columns of 20, a highlight moved with the
// cursor keys, Enter to enter a directory or choose a file.
//
// Each entry is shown in a 12-character field, folded to one case as DOS
// 8.3 names were; the host's real name is kept beside it, so long and
// mixed-case names are opened as they are.
#include <cctype>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "platform/scancodes.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int FIELD = 12;           // characters of a shown name
constexpr int LIST_ROWS = 20;       // entries in one screen column
constexpr int LAST_SHOWN = 60;      // three full columns and the top of a fourth
constexpr size_t HEADING_PATH = 80;  // characters of the directory shown above the list

struct PickENTRY {
  std::string name;    // as the host spells it
  char shown[FIELD];   // folded, blank-filled, no terminator
};

// The list of the call in progress; emptied and released on every way out.
std::vector<PickENTRY> Entries;
int Selected = 0;

char Printable(char c) { return uint8_t(c) < 0x20 ? '?' : c; }

// Directories in upper case, files in lower case; a name too long for the
// field keeps its first 11 characters and ends in '~'.
PickENTRY MakeENTRY(const std::string& name, bool directory) {
  PickENTRY entry{name, {}};
  for (int i = 0; i < FIELD; ++i) {
    char c = size_t(i) < name.size() ? Printable(name[size_t(i)]) : ' ';
    if (c >= 'a' && c <= 'z' && directory) c = char(c - 32);
    if (c >= 'A' && c <= 'Z' && !directory) c = char(c + 32);
    entry.shown[i] = c;
  }
  if (name.size() > size_t(FIELD)) entry.shown[FIELD - 1] = '~';
  return entry;
}

bool SameLETTERS(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
  return i == a.size() && !b[i];
}

// What follows the last dot, compared without regard to case as the DOS search does.
bool HasEXTENSION(const std::string& name, const char* extension) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && SameLETTERS(name.substr(dot + 1), extension);
}

void AddENTRY(const std::string& name, bool directory) {
  Entries.push_back(MakeENTRY(name, directory));
  const int index = int(Entries.size()) - 1;
  PrITEM(0, index, Entries.back().shown);
}

// One pass of the directory search, in the order the host gives entries:
// sub-directories, or regular files with the extension. An unreadable
// directory yields nothing.
void Search(bool directories, const char* extension) {
  std::error_code error;
  for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    const std::string name = it->path().filename().string();
    if (directories ? it->is_directory(kind_error)
                    : it->is_regular_file(kind_error) && HasEXTENSION(name, extension))
      AddENTRY(name, directories);
  }
}

std::string HeadingTEXT() {
  std::error_code error;
  std::string path = fs::current_path(error).string();
  if (path.size() > HEADING_PATH) path = "..." + path.substr(path.size() - (HEADING_PATH - 3));
  for (char& c : path) c = Printable(c);
  return path;
}

// Every directory here lists "..", the root's leading back to the root, so
// the list is never empty and the selection always names an entry.
void ListDIRECTORY(const char* extension) {
  clrscr();
  ConOUT("The directory of \"%s\":\n\n", HeadingTEXT().c_str());
  Entries.clear();
  Selected = 0;
  AddENTRY("..", true);
  Search(true, extension);
  Search(false, extension);
}

void Release() {
  std::vector<PickENTRY>().swap(Entries);
}

void DrawSELECTED(int highlight) { PrITEM(highlight, Selected, Entries[size_t(Selected)].shown); }

void MoveSELECTION(int scan) {
  const int count = int(Entries.size());
  switch (scan) {
    case SCAN_UP: Selected = Selected == 0 ? count - 1 : Selected - 1; break;
    case SCAN_DOWN: Selected = Selected == count - 1 ? 0 : Selected + 1; break;
    case SCAN_HOME: Selected = 0; break;
    case SCAN_END: Selected = count - 1; break;
    case SCAN_LEFT:
      if (Selected >= LIST_ROWS) {
        Selected -= LIST_ROWS;
      } else {
        while (Selected + LIST_ROWS < count) Selected += LIST_ROWS;
      }
      break;
    case SCAN_RIGHT:
      if (Selected + LIST_ROWS < count) {
        Selected += LIST_ROWS;
      } else {
        while (Selected >= LIST_ROWS) Selected -= LIST_ROWS;
      }
      break;
    default: break;
  }
}

// No drive letters here: a letter moves to the next entry whose shown name
// starts with it, going round the list; the selection stays when none does.
void JumpTO(int letter) {
  const int count = int(Entries.size());
  for (int step = 1; step <= count; ++step) {
    const int index = (Selected + step) % count;
    if (std::tolower(uint8_t(Entries[size_t(index)].shown[0])) == std::tolower(letter)) {
      Selected = index;
      return;
    }
  }
}

bool IsLETTER(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A listing that cannot get the memory it needs ends the picker.
bool TryLIST(const char* extension) {
  try {
    ListDIRECTORY(extension);
    return true;
  } catch (const std::bad_alloc&) {
    Release();
    ConOUT("\nNot enough memory to allocate buffer!\a");
    return false;
  }
}

}  // namespace

int PrITEM(int highlight, int index, const char* text) {
  if (index < 0 || index > LAST_SHOWN) return -1;
  gotoxy(3 + 17 * (index / LIST_ROWS), 3 + index % LIST_ROWS);
  textattr(highlight ? ATTR_INVERSE : ATTR_NORMAL);
  cprintf("  %.12s  ", text);
  return 0;
}

int GetFileNAME(const char* extension, std::string& name) {
  if (!TryLIST(extension)) return -1;
  for (;;) {
    DrawSELECTED(1);
    const int key = getch();
    if (key == 0) {
      const int scan = getch();
      DrawSELECTED(0);
      MoveSELECTION(scan);
      continue;
    }
    DrawSELECTED(0);
    if (key == 0x1B) {
      Release();
      return ESC_CODE;
    }
    if (IsLETTER(key)) {
      JumpTO(key);
    } else if (key == ' ' || key == '\r') {
      // Whatever can be made current is a directory, ".." included.
      std::error_code error;
      fs::current_path(Entries[size_t(Selected)].name, error);
      if (error) {
        name = Entries[size_t(Selected)].name;
        Release();
        return 0;
      }
      if (!TryLIST(extension)) return -1;
    }
  }
}
