// Which processor runs: the machine's own, or the flags of an Intel 8080 chip.
#include <cstring>

#include "cpu/cpu.h"

CpuMODEL ModelCPU = CpuMODEL::ZAVIK;

namespace {

struct ModelENTRY {
  const char* name;
  CpuMODEL model;
};
// In the order of CpuMODEL.
constexpr ModelENTRY ModelNAMES[] = {{"zavik", CpuMODEL::ZAVIK}, {"8080", CpuMODEL::I8080}};

}  // namespace

bool ModelNAMED(const char* name, CpuMODEL& model) {
  for (const ModelENTRY& entry : ModelNAMES) {
    if (std::strcmp(name, entry.name) == 0) return model = entry.model, true;
  }
  return false;
}

const char* ModelNAME(CpuMODEL model) { return ModelNAMES[static_cast<size_t>(model)].name; }

void ModelRESET() { ModelCPU = CpuMODEL::ZAVIK; }
