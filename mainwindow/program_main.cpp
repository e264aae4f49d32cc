// The program entry: runs the start-up steps that exist so far.
#include <cstdio>

#include "platform/os/program.h"

int main() {
  std::printf("Quillvane: program file %s\n", os::ProgramPath().c_str());
  return 0;
}
