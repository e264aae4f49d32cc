// Asking another program a question over a conversation named by service and topic, as
// browsers answered "WWW_GetWindowInfo". A desktop without such conversations never answers.
// The call waits for the answer. GUI thread.
#pragma once

#include <optional>
#include <string>

namespace desktop {

class DdeClient {
 public:
  virtual ~DdeClient() = default;
  // The answer's text; nothing when no program answered.
  virtual std::optional<std::string> Request(const std::string& service, const std::string& topic,
                                             const std::string& item) = 0;
};

}  // namespace desktop
