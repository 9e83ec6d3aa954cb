// The page keeps no history, as it keeps no machine states: its toolchain
// has no zlib to pack them. The session's calls find nothing kept.
#include "frontend/history.h"

void HistorySTART(unsigned) {}
bool HistoryON() { return false; }
bool HistoryRUNNING() { return false; }
void HistoryKEY(bool, uint8_t, uint8_t) {}
void HistorySHIFT(uint8_t) {}
void HistoryCUT() {}
void HistoryTICK() {}
bool HistoryBEHIND() { return false; }
void HistoryHERE() {}
void HistoryDROP() {}
uint64_t HistoryFirstMS() { return 0; }
bool HistoryGoMS(uint64_t) { return false; }
uint64_t HistoryMsBACK(uint64_t) { return 0; }
