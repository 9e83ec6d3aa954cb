// A session, the window's or the page's, recorded as a key script for the headless back end. Each
// key event, and each host action that changes the machine or shows it (a
// state saved or restored, a file dropped, a screenshot), is written at the
// time of the headless clock at which the window handed it to the machine,
// so that zavemu --headless --script FILE replays the session exactly.
#pragma once

#include <cstdint>
#include <string>

// replay_options: what the replay's command line must add, such as a
// processor model or a kept clock, noted in the script's opening comment.
bool TapeSTART(const std::string& path, const std::string& replay_options, std::string& error);
void TapeSTOP();

// Called before the event goes into the keyboard model, with the host's
// shift-state bits as they were at it; a `shift` step goes first where the
// model, left to itself, would come to other bits than the host's.
void TapeKEY(uint64_t at_ms, bool down, uint8_t scan, uint8_t shift);
void TapeSHIFT(uint64_t at_ms, uint8_t shift);  // the host's bits, before they go into the model

void TapeSTEP(uint64_t at_ms, const std::string& verb, const std::string& file);  // shot, save, restore, drop, reset
void TapeEND(uint64_t at_ms);  // the session ends here, so the script must last until then
