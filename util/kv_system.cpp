#include "util/kv_system.h"

bool KV_OSIsVistaOrLater() { return true; }

std::string KV_ReadRegistryStringHKLM(const std::string& /*keyPath*/,
                                      const std::string& /*valueName*/) {
  return std::string();
}

void KV_InitCommonControls() {
  // Controls here need no class registration before their first use.
}
