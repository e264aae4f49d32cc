#include "capture/blob_rule_set.h"

#include <algorithm>

#include "capture/clip_blob.h"
#include "platform/desktop/clipboard_formats.h"
#include "util/kv_split.h"

namespace capture {
using desktop::kCfText;

void BlobRuleSet::deleteRule(std::size_t n) {
  rules_.erase(rules_.begin() + static_cast<std::ptrdiff_t>(n));
}

void BlobRuleSet::moveRule(std::size_t n, std::int32_t delta) {
  const BlobRule moved = rules_.at(n);
  deleteRule(n);
  const std::int64_t target = std::clamp<std::int64_t>(static_cast<std::int64_t>(n) + delta, 0,
                                                       static_cast<std::int64_t>(rules_.size()));
  rules_.insert(rules_.begin() + static_cast<std::ptrdiff_t>(target), moved);
}

std::string BlobRuleSet::saveToString() const {
  std::string text;
  for (const BlobRule& rule : rules_) text += rule.saveToString() + "\n";
  return text;
}

std::size_t BlobRuleSet::loadFromString(const KvClipBlob& blob, const std::string& text) {
  rules_.clear();
  std::string rest = text;
  std::string line;
  while (KV_SplitAtString(rest, line, "\n")) {
    // A blank line (a leading line feed, say) holds no rule; read as one it would store
    // every format and shadow the rules after it.
    if (line.empty()) continue;
    BlobRule rule;
    rule.loadFromString(blob, line);
    rules_.push_back(std::move(rule));
  }
  return rules_.size();
}

std::int8_t BlobRuleSet::evaluateChunk(const KvClipBlob& blob, const KvClipFormatChunk& chunk,
                                       bool skip_size_tests) {
  for (BlobRule& rule : rules_) {
    const std::int8_t action = rule.evaluateChunk(*this, blob, chunk, skip_size_tests);
    if (action == kBlobRuleSkipRule) continue;
    if (action == kBlobRuleDefault) return default_action_;
    return action;
  }
  // Plain text is rejected only by a rule of its own, never by the default alone.
  if (default_action_ == kBlobRuleReject && chunk.getFormatId() == kCfText) return kBlobRuleStore;
  return default_action_;
}

}  // namespace capture
