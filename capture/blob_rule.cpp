/*
 * Holds one rule, turns it into a line of text and back, and tests chunks against it. setValues
 * and parseField fill the format names first and then let resolveFormatIds build an id list of the
 * same length and order. evaluateChunk answers SkipRule at the first test that fails. On the way
 * formatCovered may fill in ids that were unknown earlier, so testing a chunk can change the rule.
 */
#include "capture/blob_rule.h"

#include <algorithm>

#include "capture/blob_rule_set.h"
#include "capture/clip_blob.h"
#include "util/kv_convert.h"
#include "util/kv_split.h"
#include "util/kv_text.h"

namespace capture {

const std::string_view BlobRuleActionNames[5] = {"Store", "Reject", "Default", "StoreNoHash",
                                                 "SkipRule"};

std::string BlobRuleActionName(std::int8_t action) {
  if (action >= 0 && action < 5) return std::string(BlobRuleActionNames[action]);
  return "Unknown (" + std::to_string(action) + ")";
}

void BlobRule::setValues(const KvClipBlob& blob, const std::string& apps,
                         const std::string& formats, std::uint32_t size_min,
                         std::uint32_t size_max, std::int8_t action) {
  parseCommaList(apps_, apps, true);
  parseCommaList(format_names_, formats, false);
  resolveFormatIds(blob);
  size_min_ = size_min;
  size_max_ = size_max;
  action_ = action;
}

std::string BlobRule::saveToString() const {
  // Sizes go out as signed 32-bit numbers, so 2^31 and above read back to the same bits.
  return "enabled:" + std::string(enabled_ ? "1" : "0") + "|||apps:" + getAppsString() +
         "|||formats:" + getFormatsString() +
         "|||sizemin:" + std::to_string(static_cast<std::int32_t>(size_min_)) +
         "|||sizemax:" + std::to_string(static_cast<std::int32_t>(size_max_)) +
         "|||action:" + std::to_string(action_) + "|||";
}

void BlobRule::loadFromString(const KvClipBlob& blob, const std::string& line) {
  *this = BlobRule();
  std::string rest = line;
  std::string piece;
  while (KV_SplitAtString(rest, piece, "|||")) parseField(blob, piece);
}

bool BlobRule::parseField(const KvClipBlob& blob, const std::string& piece) {
  std::string value = piece;
  std::string key;
  // The text before the colon goes to key and the rest stays in value: "sizemin:100" gives
  // "sizemin" and "100".
  KV_SplitAtChar(value, key, ':');
  const std::int32_t number = KV_StrToInt(value.c_str());
  if (key == "enabled") {
    enabled_ = number != 0;
  } else if (key == "apps") {
    parseCommaList(apps_, value, true);
  } else if (key == "formats") {
    parseCommaList(format_names_, value, false);
    // The ids must be rebuilt whenever the names change, since the two lists are matched by
    // position.
    resolveFormatIds(blob);
  } else if (key == "sizemin") {
    size_min_ = static_cast<std::uint32_t>(number);
  } else if (key == "sizemax") {
    // The cast undoes the signed form used when saving: -1 becomes 4294967295 again.
    size_max_ = static_cast<std::uint32_t>(number);
  } else if (key == "action") {
    action_ = static_cast<std::int8_t>(number);
  } else {
    return false;
  }
  return true;
}

void BlobRule::resolveFormatIds(const KvClipBlob& blob) {
  format_ids_.clear();
  for (const std::string& name : format_names_) {
    // A name that stands for every format still gets an entry, which keeps the positions of both
    // lists equal.
    format_ids_.push_back(name.empty() || name == "*" ? kAnyFormatId
                                                      : blob.getFormatIdFromName(name));
  }
}

void BlobRule::parseCommaList(std::vector<std::string>& list, const std::string& text,
                              bool lower) {
  list.clear();
  std::string rest = text;
  std::string piece;
  while (KV_SplitAtString(rest, piece, ",")) list.push_back(lower ? KV_ToLower(piece) : piece);
}

std::string BlobRule::joinCommaList(const std::vector<std::string>& list) {
  std::string joined;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) joined += ",";
    joined += list[i];
  }
  // A trailing comma adds nothing when read, so an empty last item (which covers every
  // application or format) needs one more comma to read back as itself.
  if (!list.empty() && list.back().empty()) joined += ",";
  // The list "a" and "" is written as "a,,", a single empty item as ",", and an empty list as an
  // empty string.
  return joined;
}

bool BlobRule::appCovered(const std::string& current_app) const {
  if (apps_.empty()) return true;
  return std::any_of(apps_.begin(), apps_.end(), [&](const std::string& app) {
    // The entries are lowered but current_app is compared as given, so the rule set has to supply
    // it in lower case.
    return app.empty() || app == "*" || app == current_app;
  });
}

bool BlobRule::formatCovered(const KvClipBlob& blob, std::uint32_t format_id) {
  if (format_ids_.empty()) return true;
  for (std::size_t i = 0; i < format_ids_.size(); ++i) {
    // A registered format's name becomes known once the blob has met the format.
    if (format_ids_[i] == kUnresolvedFormatId && i < format_names_.size()) {
      // Storing the result ends the repeated lookups once the name is known; until then each
      // evaluation asks the blob again.
      format_ids_[i] = blob.getFormatIdFromName(format_names_[i]);
    }
    // The sign is tested before the cast because -1 as an unsigned number is 4294967295 and could
    // equal a format id.
    if (format_ids_[i] == kAnyFormatId ||
        (format_ids_[i] >= 0 && static_cast<std::uint32_t>(format_ids_[i]) == format_id)) {
      return true;
    }
  }
  return false;
}

std::int8_t BlobRule::evaluateChunk(const BlobRuleSet& rule_set, const KvClipBlob& blob,
                                    const KvClipFormatChunk& chunk, bool skip_size_tests) {
  if (!enabled_) return kBlobRuleSkipRule;
  if (!appCovered(rule_set.getCurrentAppName())) return kBlobRuleSkipRule;
  if (!formatCovered(blob, chunk.getFormatId())) return kBlobRuleSkipRule;
  if (!skip_size_tests) {
    const auto length = static_cast<std::uint32_t>(chunk.getLength());
    // The window includes its minimum and excludes its maximum: with 100 and 200, lengths 100 to
    // 199 pass, while 99 and 200 skip the rule.
    if (size_min_ != 0 && length < size_min_) return kBlobRuleSkipRule;
    if (size_max_ != 0 && length >= size_max_) return kBlobRuleSkipRule;
  }
  return action_;
}

}  // namespace capture
