// The silent exception: it ends an operation the user or a hook chose to abort, and callers that
// report errors let it pass without a message.
#pragma once

#include <string>

#include "platform/classlib/exception.h"

namespace classlib {

class EAbort : public Exception {
 public:
  explicit EAbort(const std::string& message = "Operation aborted") : Exception(message) {}
};

}  // namespace classlib
