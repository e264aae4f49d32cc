// The text-only error a clip blob throws after adding the text to its last error (a damaged
// binary blob's missing sentinel). Distinct from classlib::Exception, the general error the
// blob raises for size discrepancies.
#pragma once

#include <stdexcept>
#include <string>

namespace capture {

class ClipBlobError : public std::runtime_error {
 public:
  explicit ClipBlobError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace capture
