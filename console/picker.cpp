// The file picker: the sub-directories of the current directory and its
// files of one extension in four columns of 20, a highlight moved with the
// cursor keys, Enter to enter a directory or choose a file.
//
// Each entry is shown in a 12-character field, folded to one case as DOS
// 8.3 names were; the host's real name is kept beside it, so long and
// mixed-case names are opened as they are. The host lists a directory in
// no useful order, so the picker sorts it, and it leaves out the names
// that start with a dot, the host's hidden files.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <utility>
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
constexpr size_t EXTENSION_MAX = 4;  // a dot and three letters, as DOS kept

struct PickENTRY {
  std::string name;    // as the host spells it
  char shown[FIELD];   // folded, blank-filled, no terminator
};

// The list of the call in progress; emptied and released on every way out.
std::vector<PickENTRY> Entries;
int Selected = 0;
// The entry at the list's first place. A list longer than the screen
// scrolls by whole columns, so an entry keeps its row as it moves.
int FirstSHOWN = 0;

char Printable(char c) { return uint8_t(c) < 0x20 ? '?' : c; }

// Directories in upper case, files in lower case.
std::string Folded(const std::string& name, bool directory) {
  std::string text;
  for (char c : name) {
    c = Printable(c);
    if (c >= 'a' && c <= 'z' && directory) c = char(c - 32);
    if (c >= 'A' && c <= 'Z' && !directory) c = char(c + 32);
    text += c;
  }
  return text;
}

// The dot and up to three characters after it, or nothing.
std::string ExtensionOF(const std::string& text) {
  const size_t dot = text.rfind('.');
  if (dot == std::string::npos || dot == 0 || text.size() - dot > EXTENSION_MAX) return {};
  return text.substr(dot);
}

// A name too long for the field keeps the head and the end of its stem with
// '~' between them, and its extension: names that differ near their end,
// as numbered ones do, still look different.
std::string Abbreviated(const std::string& text) {
  if (text.size() <= size_t(FIELD)) return text;
  const std::string extension = ExtensionOF(text);
  const std::string stem = text.substr(0, text.size() - extension.size());
  const size_t room = FIELD - extension.size(), head = room / 2, tail = room - head - 1;
  return stem.substr(0, head) + '~' + stem.substr(stem.size() - tail) + extension;
}

// The head of the stem, '~' and a number: for a name whose field an
// entry before it already shows.
std::string Numbered(const std::string& text, int number) {
  const std::string extension = ExtensionOF(text);
  const std::string suffix = '~' + std::to_string(number);
  const size_t head = std::min(text.size() - extension.size(), FIELD - extension.size() - suffix.size());
  return text.substr(0, head) + suffix + extension;
}

// Blank-filled to the field, as it is drawn.
std::string Padded(std::string text) {
  text.resize(FIELD, ' ');
  return text;
}

void SetSHOWN(PickENTRY& entry, const std::string& text) { Padded(text).copy(entry.shown, FIELD); }

// Every entry looks different from every other, whatever the names' case,
// length and trailing blanks; a clash takes a number, as DOS short names did.
void ShowDISTINCT(std::vector<PickENTRY>& entries, bool directories) {
  std::set<std::string> taken;
  for (PickENTRY& entry : entries) {
    const std::string folded = Folded(entry.name, directories);
    std::string shown = Padded(Abbreviated(folded));
    for (int number = 2; !taken.insert(shown).second; ++number) shown = Padded(Numbered(folded, number));
    SetSHOWN(entry, shown);
  }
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

std::string Lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(uint8_t(c)));
  return text;
}

// By name without regard to case; names that differ only in case keep one fixed order.
bool NameBEFORE(const PickENTRY& a, const PickENTRY& b) {
  return std::pair(Lowered(a.name), a.name) < std::pair(Lowered(b.name), b.name);
}

bool IsHIDDEN(const std::string& name) { return name[0] == '.'; }

// One pass of the directory search, sorted: sub-directories, or regular
// files with the extension. An unreadable directory yields nothing.
std::vector<PickENTRY> Search(bool directories, const char* extension) {
  std::vector<PickENTRY> found;
  std::error_code error;
  for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    const std::string name = it->path().filename().string();
    if (IsHIDDEN(name)) continue;
    if (directories ? it->is_directory(kind_error)
                    : it->is_regular_file(kind_error) && HasEXTENSION(name, extension))
      found.push_back({name, {}});
  }
  std::sort(found.begin(), found.end(), NameBEFORE);
  ShowDISTINCT(found, directories);
  return found;
}

std::string HeadingTEXT() {
  std::error_code error;
  std::string path = fs::current_path(error).string();
  if (path.size() > HEADING_PATH) path = "..." + path.substr(path.size() - (HEADING_PATH - 3));
  for (char& c : path) c = Printable(c);
  return path;
}

void DrawENTRY(int highlight, int index) {
  PrITEM(highlight, index - FirstSHOWN, Entries[size_t(index)].shown);
}

void DrawLIST() {
  const int count = int(Entries.size());
  for (int index = FirstSHOWN; index < count && index <= FirstSHOWN + LAST_SHOWN; ++index)
    DrawENTRY(0, index);
}

// Every directory here lists "..", the root's leading back to the root, so
// the list is never empty and the selection always names an entry.
void ListDIRECTORY(const char* extension) {
  clrscr();
  ConOUT("The directory of \"%s\":\n\n", HeadingTEXT().c_str());
  Entries.clear();
  Selected = FirstSHOWN = 0;
  Entries.push_back({"..", {}});
  SetSHOWN(Entries.back(), "..");
  for (bool directories : {true, false}) {
    const std::vector<PickENTRY> found = Search(directories, extension);
    Entries.insert(Entries.end(), found.begin(), found.end());
  }
  DrawLIST();
}

void Release() {
  std::vector<PickENTRY>().swap(Entries);
}

void DrawSELECTED(int highlight) { DrawENTRY(highlight, Selected); }

// The first place that keeps the selection on the screen, moved as little as can be.
int FirstFOR(int selected) {
  if (selected < FirstSHOWN) return selected / LIST_ROWS * LIST_ROWS;
  if (selected > FirstSHOWN + LAST_SHOWN) return (selected - LAST_SHOWN + LIST_ROWS - 1) / LIST_ROWS * LIST_ROWS;
  return FirstSHOWN;
}

void ScrollToSELECTED() {
  const int first = FirstFOR(Selected);
  if (first == FirstSHOWN) return;
  const char blank[FIELD] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (int place = 0; place <= LAST_SHOWN; ++place) PrITEM(0, place, blank);
  FirstSHOWN = first;
  DrawLIST();
}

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
      ScrollToSELECTED();
      continue;
    }
    DrawSELECTED(0);
    if (key == 0x1B) {
      Release();
      return ESC_CODE;
    }
    if (IsLETTER(key)) {
      JumpTO(key);
      ScrollToSELECTED();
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

void PickRESET() {
  Release();
  Selected = FirstSHOWN = 0;
}
