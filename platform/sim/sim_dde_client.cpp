/*
 * Looks answers up by the exact service, topic and item; setting one again replaces the earlier
 * answer.
 */
#include "sim_dde_client.h"

namespace sim {

std::optional<std::string> SimDdeClient::Request(const std::string& service,
                                                 const std::string& topic,
                                                 const std::string& item) {
  requests_.push_back(service + "|" + topic + "|" + item);
  // Found by search, not by indexing, so an unset answer stays nullopt, distinct from an empty
  // one.
  const auto found = answers_.find({service, topic, item});
  if (found == answers_.end()) return std::nullopt;
  return found->second;
}

void SimDdeClient::SetAnswer(const std::string& service, const std::string& topic,
                             const std::string& item, std::string answer) {
  answers_[{service, topic, item}] = std::move(answer);
}

}  // namespace sim
