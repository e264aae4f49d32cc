/*
 * Reduces words to short phonetic codes with a trie of replacement rules. The map is itself the
 * root of the trie: SetLanguage clears it and refills it through AddRule, and PhoneticCode
 * repeatedly asks FindReplacement about the front of what is left of the word. Until a language is
 * set or rules are added, a code holds just the kept first letters.
 */
#include "phonetics_map.h"

#include <algorithm>

#include "phonetic_rules.h"
#include "ansi_text.h"

namespace spell {
namespace {

constexpr std::int32_t kPrimaryEnglish = 9;

}  // namespace

bool TReplaceNode::FindReplacement(const std::string& text, std::string& replacement,
                                   std::size_t position, int& consumed) const {
  replacement.clear();
  if (position >= 1 && position <= text.size()) {
    // Deeper nodes answer first, so the longest source wins: in English "tip" descends to "ti",
    // finds no rule end there and falls back to "t".
    const auto& child = children_[static_cast<unsigned char>(text[position - 1])];
    if (child && child->FindReplacement(text, replacement, position + 1, consumed)) return true;
  }
  if (!is_rule_end_) return false;
  replacement = replacement_;
  consumed = consumed_;
  return true;
}

void TReplaceNode::Clear() {
  for (auto& child : children_) child.reset();
  has_children_ = false;
  is_rule_end_ = false;
  replacement_.clear();
  consumed_ = 0;
}

void TReplaceNode::AddRule(const std::string& source, const std::string& replacement,
                           int consumed) {
  TReplaceNode* node = this;
  for (const char ch : source) {
    auto& child = node->children_[static_cast<unsigned char>(ch)];
    if (!child) child = std::make_unique<TReplaceNode>();
    node->has_children_ = true;
    node = child.get();
  }
  node->is_rule_end_ = true;
  node->replacement_ = replacement;
  node->consumed_ = consumed;
}

void TPhoneticsMap::SetLanguage(std::int32_t lcid) {
  if (lcid == language_) return;
  language_ = lcid;
  // Rules added by the application go too; the depth and distance settings stay.
  Clear();
  for (const PhoneticRule& rule : PhoneticRulesOf(lcid & 0xFF)) {
    AddRule(rule.source, rule.replacement, rule.consumed);
  }
}

void TPhoneticsMap::SetStartDepth(int depth) {
  if (depth > 0) start_depth_ = depth;
}

std::string TPhoneticsMap::PhoneticCode(const std::string& word) const {
  std::string rest = AnsiLower(word);
  std::string code;
  if (rest.empty()) return code;
  int allowance = code_length_limit_;
  if (start_depth_ > 0) {
    const std::size_t kept = std::min(rest.size(), static_cast<std::size_t>(start_depth_));
    code = rest.substr(0, kept);
    rest.erase(0, kept);
  }
  const bool english = (language_ & 0xFF) == kPrimaryEnglish;
  bool previous_had_rule = false;
  std::string replacement;
  while (!rest.empty()) {
    int consumed = 1;
    if (!FindReplacement(rest, replacement, 1, consumed)) {
      // The English rules for 'y' need a letter after it, so a final one is added here: "city"
      // gives "cty".
      if (rest.size() == 1 && english && rest[0] == 'y') code += 'y';
      previous_had_rule = false;
    } else {
      // Only neighbours merge: a letter without a rule between them, or the kept start, prevents
      // it, so English "llama" gives "llm".
      const bool duplicate = remove_duplicates_ && !code.empty() && consumed == 1 &&
                             previous_had_rule && !replacement.empty() &&
                             code.back() == replacement[0];
      if (!duplicate) {
        code += replacement;
        allowance -= static_cast<int>(replacement.size());
        // The test follows the append, so a two-byte replacement can end one byte past the limit.
        if (allowance <= 0) break;
      }
      previous_had_rule = true;
    }
    // A rule added by an application with a consumed length below 1 still moves on.
    rest.erase(0, static_cast<std::size_t>(std::max(consumed, 1)));
  }
  return code;
}

bool TPhoneticsMap::WithinDistance(const std::string& word, int distance) const {
  const int divisor = distance_divisor_ < 1 ? 1 : distance_divisor_;
  // With divisor 2 and maximum 4, seven letters allow 3 edits, twelve allow 4 rather than 6, and
  // one letter allows none.
  return distance <= static_cast<int>(word.size()) / divisor && distance <= distance_maximum_;
}

}  // namespace spell
