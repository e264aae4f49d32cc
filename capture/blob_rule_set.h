// The ordered format rules of one clip blob with their default action: the first rule that
// governs a chunk decides. Persisted as one text, one rule a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture/blob_rule.h"

namespace capture {

class BlobRuleSet {
 public:
  // Requires (getRule, deleteRule, moveRule): n is a valid position.
  BlobRule& getRule(std::size_t n) { return rules_.at(n); }
  const BlobRule& getRule(std::size_t n) const { return rules_.at(n); }
  void addRule(const BlobRule& rule) { rules_.push_back(rule); }
  void deleteRule(std::size_t n);
  // Moves rule n by delta places, clamped to the ends of the list.
  void moveRule(std::size_t n, std::int32_t delta);
  std::size_t getRuleCount() const { return rules_.size(); }
  void clearRules() { rules_.clear(); }

  // Each rule's text and a line feed.
  std::string saveToString() const;
  // Replaces every rule by those of the text; blank lines hold no rule. Gives the number read.
  std::size_t loadFromString(const KvClipBlob& blob, const std::string& text);

  void setDefaultAction(std::int8_t action) { default_action_ = action; }
  std::int8_t getDefaultAction() const { return default_action_; }
  // Stored as given; KvClipBlob::setCurrentAppName lowers it first.
  void setCurrentAppName(const std::string& name) { current_app_name_ = name; }
  std::string getCurrentAppName() const { return current_app_name_; }

  // The action for one chunk. A default of Reject still stores CF_TEXT unless a rule says so.
  std::int8_t evaluateChunk(const KvClipBlob& blob, const KvClipFormatChunk& chunk,
                            bool skip_size_tests);

 private:
  std::vector<BlobRule> rules_;
  std::int8_t default_action_ = kBlobRuleStore;
  std::string current_app_name_;  // lowered source application of the capture
};

}  // namespace capture
