// Machine states: everything that decides what the machine does next,
// written to a file and read back, so that a restored machine goes on
// exactly as the saved one would have. The host's own state (its clock, the
// console's screen, the window) is not part of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A state read and checked, not yet put into the machine.
struct SavedMACHINE {
  std::vector<uint8_t> body;
};

// Writes the machine to path through a temporary file that is renamed over
// it, so a failed save leaves an earlier file as it was; a link is written
// through to its file. false with a message in error, nothing written, for
// a path that is neither a regular file nor a name not taken yet, a file
// without write permission, and a ROM image of this run.
bool StateSAVE(const std::string& path, std::string& error);

// Reads and checks path without touching the machine: false with a message
// in error for a file that is missing, truncated, of another kind or
// version, damaged, or saved with other ROM images than those loaded.
bool StateREAD(const std::string& path, SavedMACHINE& saved, std::string& error);
void StatePUT(const SavedMACHINE& saved);

// The body as StateSAVE packs it, taken in memory without a file, for a
// host that keeps states of its own (the history); StatePUT puts it back.
void StateTAKE(std::vector<uint8_t>& body);

bool StateRESTORE(const std::string& path, std::string& error);  // StateREAD, then StatePUT

// The same file as bytes in memory, for a host that keeps the states itself
// (the libretro core). StateUNPACK checks them as StateREAD checks a file,
// origin naming them in its messages.
bool StatePACK(std::vector<uint8_t>& file, std::string& error);
bool StateUNPACK(const uint8_t* file, size_t size, const std::string& origin, SavedMACHINE& saved,
                 std::string& error);
size_t StateLONGEST();  // the most bytes a state file can take
// The length that a state file's head gives it, whatever follows it; size
// itself when the bytes hold no whole head.
size_t StateLENGTH(const uint8_t* file, size_t size);
