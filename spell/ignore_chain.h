// The chain of ignore rules the spelling engine asks: every rule in the order added (owned),
// the rules that take part in the inline and pre-check questions, and the line rules. Each
// question goes to its rules in order and the first yes decides.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parser_ignore.h"
#include "spell_options.h"

namespace spell {

class TIgnoreChain {
 public:
  void AddIgnoreRule(std::unique_ptr<TParserIgnore> rule);
  void ClearIgnoreRules();
  // Empties the chain and registers one rule per option of the set, in the engine's order:
  // addresses, upper case, numbers, HTML, quoted lines (with the quote characters),
  // abbreviations.
  void BuildFromOptions(TSpellOptions options, const std::string& quote_chars);

  bool InlineIgnore(char c, TControlParser& parser) const;
  bool PreCheckIgnore(const std::string& word, TControlParser& parser) const;
  // Asked about a word no dictionary holds; every rule takes part. The parser may be absent.
  bool PostCheckIgnore(const std::string& word, TControlParser* parser) const;
  bool LineIgnore(const std::string& line) const;

  int Count() const { return static_cast<int>(rules_.size()); }

 private:
  std::vector<std::unique_ptr<TParserIgnore>> rules_;
  std::vector<TParserIgnore*> inline_rules_;  // owned by rules_
  std::vector<TParserIgnore*> line_rules_;    // owned by rules_
};

}  // namespace spell
