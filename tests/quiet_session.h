// The machine behind a session whose back end shows, sounds and waits for
// nothing: the host input a test queues is all there is, and the session's
// own clock is the host's.
#pragma once

#include <string>

#include "frontend/session.h"
#include "tests/support.h"

class QuietSessionTest : public MachineTest {
 protected:
  static void Nothing() {}
  static void NoCYCLE(uint64_t) {}
  static uint64_t NoWAIT() { return 0; }
  static void NoMS(unsigned) {}
  static void NoMODE(int) {}
  static void NoHZ(unsigned) {}
  static void NoEDGE(unsigned, uint64_t) {}
  static void NoTEXT(const std::string&) {}
  static uint64_t Clock() { return SessionMS(); }

  void SetUp() override {
    MachineTest::SetUp();
    SessionSTART({.pump = Nothing,
                  .poll = Nothing,
                  .pace = NoCYCLE,
                  .wait = NoWAIT,
                  .sleep = NoMS,
                  .present = Nothing,
                  .mode = NoMODE,
                  .tone = NoHZ,
                  .edge = NoEDGE,
                  .bell = Nothing,
                  .status = NoTEXT,
                  .notice = NoTEXT,
                  .now_ms = Clock});
  }
};
