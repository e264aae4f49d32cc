/*
 * Holds the ignore rules and puts the parser's questions to them. One list owns the rules; two
 * more point to those that asked for inline or line checks, so these questions reach only the
 * rules concerned. Each question stops at the first rule that says yes.
 */
#include "ignore_chain.h"

#include <algorithm>

namespace spell {

// The pointers are taken before the move empties rule. They stay valid when rules_ grows, because
// the rule objects themselves do not move.
void TIgnoreChain::AddIgnoreRule(std::unique_ptr<TParserIgnore> rule) {
  if (!rule) return;
  if (rule->WantsInline()) inline_rules_.push_back(rule.get());
  if (rule->WantsLine()) line_rules_.push_back(rule.get());
  rules_.push_back(std::move(rule));
}

// The borrowed pointers go first, so none outlives its rule.
void TIgnoreChain::ClearIgnoreRules() {
  inline_rules_.clear();
  line_rules_.clear();
  rules_.clear();
}

// Replaces the whole chain, including rules added by hand. The order here is the order in which
// rules are asked.
void TIgnoreChain::BuildFromOptions(TSpellOptions options, const std::string& quote_chars) {
  ClearIgnoreRules();
  if (HasOption(options, soInternet)) AddIgnoreRule(std::make_unique<TURLIgnore>());
  if (HasOption(options, soUpcase)) AddIgnoreRule(std::make_unique<TUppercaseWordIgnore>());
  if (HasOption(options, soNumbers)) AddIgnoreRule(std::make_unique<TNumbersIgnore>());
  if (HasOption(options, soHTML)) AddIgnoreRule(std::make_unique<THTMLIgnore>());
  if (HasOption(options, soQuoted)) AddIgnoreRule(std::make_unique<TQuotedLineIgnore>(quote_chars));
  if (HasOption(options, soAbbreviations)) AddIgnoreRule(std::make_unique<TAbbreviationsIgnore>());
}

bool TIgnoreChain::InlineIgnore(char c, TControlParser& parser) const {
  return std::any_of(inline_rules_.begin(), inline_rules_.end(),
                     [&](TParserIgnore* rule) { return rule->InlineIgnore(c, parser); });
}

bool TIgnoreChain::PreCheckIgnore(const std::string& word, TControlParser& parser) const {
  return std::any_of(inline_rules_.begin(), inline_rules_.end(),
                     [&](TParserIgnore* rule) { return rule->PreCheckIgnore(word, parser); });
}

// Asks every kind of rule, not just the inline ones, until one accepts the word.
bool TIgnoreChain::PostCheckIgnore(const std::string& word, TControlParser* parser) const {
  return std::any_of(rules_.begin(), rules_.end(),
                     [&](const auto& rule) { return rule->IgnoreWord(word, parser); });
}

bool TIgnoreChain::LineIgnore(const std::string& line) const {
  return std::any_of(line_rules_.begin(), line_rules_.end(),
                     [&](TParserIgnore* rule) { return rule->IgnoreLine(line); });
}

}  // namespace spell
