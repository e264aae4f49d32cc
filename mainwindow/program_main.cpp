// The program entry: runs the start-up steps that exist so far.
#include <cstdio>

#include "util/kv_app_folder.h"
#include "util/kv_system.h"

int main() {
  KV_InitCommonControls();
  std::printf("Quillvane: program folder %s\n", KV_GetAppDirectory(nullptr).c_str());
  return 0;
}
