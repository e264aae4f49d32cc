/*
 * Allocates the context in whole max_align_t units, rounded up, which gives the alignment Data()
 * promises; size 0 still gets one unit, so Data() is not null.
 */
#include "dbengine/core/base/crypto_context.h"

#include <stdexcept>

namespace dbe {

TCryptoContext::TCryptoContext(std::int32_t size_bytes) : size_bytes_(size_bytes) {
  if (size_bytes < 0) throw std::invalid_argument("negative cipher context size");
  const std::size_t units = (static_cast<std::size_t>(size_bytes) + sizeof(std::max_align_t) - 1) /
                            sizeof(std::max_align_t);
  // Value-initialised: the context starts zero-filled.
  storage_ = std::make_unique<std::max_align_t[]>(units == 0 ? 1 : units);
}

}  // namespace dbe
