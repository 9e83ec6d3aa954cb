/*
 * Keeps two separate records: sound and nosound set the full-speed tone, while SpeakerAT sets the
 * kept-time tone and queues each change. KeptHZ decides which tone SpeakerHZ reports.
 */
#include "platform/tone.h"

#include "platform/platform.h"

namespace {

unsigned FullHZ = 0, Starts = 0;  // full speed
unsigned KeptTONE = 0;            // kept time
std::vector<ToneCHANGE> Edges;

}  // namespace

void sound(unsigned hz) {
  FullHZ = hz;
  if (hz) ++Starts;
}

void nosound() { FullHZ = 0; }

void SpeakerAT(unsigned hz, uint64_t cycle) {
  KeptTONE = hz;
  Edges.push_back({cycle, hz});
}

unsigned SpeakerHZ() { return KeptHZ ? KeptTONE : FullHZ; }
unsigned ToneSTARTS() { return Starts; }
std::vector<ToneCHANGE>& ToneEDGES() { return Edges; }

void ToneRESET() {
  FullHZ = Starts = KeptTONE = 0;
  Edges.clear();
}
