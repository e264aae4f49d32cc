// One format rule: which source applications and clipboard formats it covers, an optional
// size window and the action it gives a chunk it governs. Its text form is six key:value
// fields, each closed by "|||". Used on the GUI thread only; evaluation may store resolved
// format ids in the rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace capture {

class KvClipBlob;
class KvClipFormatChunk;
class BlobRuleSet;

// Codes as stored in the rule text; any other code acts like Store in the capture.
enum BlobRuleAction : std::int8_t {
  kBlobRuleStore = 0,
  kBlobRuleReject = 1,
  kBlobRuleDefault = 2,      // the rule set's default action applies at once
  kBlobRuleStoreNoHash = 3,  // saved but left out of the clip's hash
  kBlobRuleSkipRule = 4,     // the rule does not govern the chunk
};

// "Store", "Reject", "Default", "StoreNoHash", "SkipRule", indexed by action code.
extern const std::string_view BlobRuleActionNames[5];
// The name of a code, or "Unknown (N)" for a hand-edited code outside the table.
std::string BlobRuleActionName(std::int8_t action);

// A format id that stands for every format (the name was empty or "*").
inline constexpr std::int32_t kAnyFormatId = -2;
// A name the blob's format-name table does not know yet; looked up again at evaluation.
inline constexpr std::int32_t kUnresolvedFormatId = -1;

class BlobRule {
 public:
  // Enabled, Store, every application, every format, no size window.
  BlobRule() = default;

  // Lists from comma lists (applications lowered), format ids resolved through the blob;
  // the enabled flag stays.
  void setValues(const KvClipBlob& blob, const std::string& apps, const std::string& formats,
                 std::uint32_t size_min, std::uint32_t size_max, std::int8_t action);

  std::string saveToString() const;
  // Reads one rule line. A key the line lacks keeps the value of a new rule: enabled, Store,
  // every application, every format, no size window.
  void loadFromString(const KvClipBlob& blob, const std::string& line);
  // One "key:value" piece; false when the key is not one of the six.
  bool parseField(const KvClipBlob& blob, const std::string& piece);

  std::string getAppsString() const { return joinCommaList(apps_); }
  std::string getFormatsString() const { return joinCommaList(format_names_); }
  const std::vector<std::string>& getFormatNames() const { return format_names_; }
  const std::vector<std::int32_t>& getFormatIds() const { return format_ids_; }
  std::uint32_t getSizeMin() const { return size_min_; }
  std::uint32_t getSizeMax() const { return size_max_; }
  std::int8_t getAction() const { return action_; }
  bool getEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // The rule's action when it governs the chunk, otherwise kBlobRuleSkipRule.
  std::int8_t evaluateChunk(const BlobRuleSet& rule_set, const KvClipBlob& blob,
                            const KvClipFormatChunk& chunk, bool skip_size_tests);

  void resolveFormatIds(const KvClipBlob& blob);

  // Cut at "," outside double quotes, pieces trimmed; empty pieces stay, a trailing comma
  // adds nothing; lower lowers A..Z. Joining writes an empty last item as a second trailing
  // comma, so a joined list reads back as itself.
  static void parseCommaList(std::vector<std::string>& list, const std::string& text, bool lower);
  static std::string joinCommaList(const std::vector<std::string>& list);

  friend bool operator==(const BlobRule&, const BlobRule&) = default;

 private:
  bool appCovered(const std::string& current_app) const;
  bool formatCovered(const KvClipBlob& blob, std::uint32_t format_id);

  bool enabled_ = true;
  std::vector<std::string> apps_;          // lowered; empty covers every application
  std::vector<std::string> format_names_;  // as written; empty covers every format
  std::vector<std::int32_t> format_ids_;   // one per name; kAnyFormatId, kUnresolvedFormatId
  std::uint32_t size_min_ = 0;             // bytes; 0: no minimum
  std::uint32_t size_max_ = 0;             // bytes, exclusive; 0: no maximum
  std::int8_t action_ = kBlobRuleStore;
};

}  // namespace capture
