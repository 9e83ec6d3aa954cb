// Numbered save slots and the automatic save. A state goes on only with the
// ROM images it was saved with, so each pair of images has a folder of its
// own: $XDG_STATE_HOME/zavemu/CCCCCCCC (~/.local/state/zavemu/CCCCCCCC
// without it), CCCCCCCC the CRC-32 of the monitor ROM followed by the ROM
// disk, in hex. Slot N is slotN.state beside slotN.png, a small picture of
// the machine's screen; the state file's time is the slot's. The automatic
// save, written as the session ends, is auto.state with auto.png, and the
// one before it stays as auto-previous.state.
#pragma once

#include <string>

inline constexpr int SLOT_MOST = 9;  // slots 1-9; 0 names the automatic save
inline constexpr int THUMB_W = 160, THUMB_H = 120;

std::string SlotFOLDER();        // for the images loaded now
std::string SlotPATH(int slot);  // the slot's state file; 0: the automatic save
// When the slot was saved, as a person reads it ("today 14:02", "31 Dec
// 14:02" this year, "31 Dec 2025" before); empty for an empty slot.
std::string SlotWHEN(int slot);
// The slots in use with their times, for a title: "1 today 14:02, 3 31 Dec
// 09:15";
// with the automatic save first when asked.
std::string SlotLIST(bool with_auto);
