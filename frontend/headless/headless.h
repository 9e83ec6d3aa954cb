// The scripted back end: host events come from a script on a virtual clock,
// so delay() costs no wall time and the same script always gives the same run.
// The frame and the text screen can be written out as PNG and text.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/screenshot.h"

enum class ScriptEND {
  QUIT,    // the script's end closes the machine, as closing the window would
  FAIL,    // waiting for input after the end is a test failure
  RUN_ON,  // the machine runs on with no keys (a debugger decides when it stops); a key wait ends it
};

void HeadlessSTART(ScriptEND at_end);  // becomes the session's back end, with an empty script at time 0

// Script steps, each due when the previous one is plus any waits between them.
void ScriptWAIT(unsigned ms);
void ScriptPRESS(uint8_t scan);
void ScriptRELEASE(uint8_t scan);
void ScriptKEY(uint8_t scan);          // press, hold 30 ms, release, 30 ms gap
void ScriptTYPE(const std::string& text);  // each character as its US-layout key, Shift where needed
void ScriptSHOT(const std::string& png_path);
void ScriptTEXT(const std::string& txt_path);
void ScriptSHIFT(uint8_t bits);                 // the BIOS shift-state bits, as a host sets them
void ScriptSAVE(const std::string& path);       // the machine state, as Shift+F11 saves it
void ScriptRESTORE(const std::string& path);    // as Shift+F12 restores it
void ScriptDROP(const std::string& path);       // a program file loaded and started, as if dropped on the window
void ScriptRESET();                             // the machine reset, as the window's reset key does
void ScriptPASTE(const std::string& text);      // typed as the window's paste key types the clipboard
void ScriptREWIND(unsigned ms);                 // back ms of the machine's time in its history, as the rewind key goes
bool ScriptLOAD(const std::string& path, std::string& error);  // the --script file format
// The same from the script's text; origin names it in a message. A step
// refused leaves the steps before it added.
bool ScriptPARSE(const std::string& text, const std::string& origin, std::string& error);

unsigned BellCOUNT();   // bells rung so far
bool HeadlessFAILED();  // a shot or text step could not write its file (which ended the run), or a file step failed

// The 25 text rows, written whole as WriteREPLACING writes; false with the reason in why.
bool WriteTextDUMP(const std::string& path, std::string& why);
