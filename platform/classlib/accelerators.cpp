/*
 * Resolves accelerator marks in one pass: "Save && E&xit" gives "Save & Exit", and a trailing
 * single "&" is dropped.
 */
#include "platform/classlib/accelerators.h"

namespace classlib {

std::string StripAccelerators(std::string_view caption) {
  std::string plain;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      plain += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      plain += '&';
      ++i;
    }
  }
  return plain;
}

}  // namespace classlib
