// Conversations for tests: answers the test sets per service, topic and item; everything else
// goes unanswered. Every request is recorded.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/desktop/dde_client.h"

namespace sim {

class SimDdeClient : public desktop::DdeClient {
 public:
  std::optional<std::string> Request(const std::string& service, const std::string& topic,
                                     const std::string& item) override;

  void SetAnswer(const std::string& service, const std::string& topic, const std::string& item,
                 std::string answer);
  // "service|topic|item" of each request, in order.
  const std::vector<std::string>& Requests() const { return requests_; }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, std::string> answers_;
  std::vector<std::string> requests_;
};

}  // namespace sim
