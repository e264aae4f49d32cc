// The ignore rules: small objects that let the spelling engine pass over text that is not
// prose (HTML, Internet addresses, quoted lines, capitals, words with digits, abbreviations).
// Each answers up to four questions at fixed points of the parse; the base answers no to all.
#pragma once

#include <string>

#include "control_parser.h"

namespace spell {

class TParserIgnore {
 public:
  virtual ~TParserIgnore() = default;
  // Takes part in the inline and pre-check questions.
  virtual bool WantsInline() const = 0;
  // Takes part in the line question.
  virtual bool WantsLine() const = 0;
  // The text beginning at c is skipped; the rule moved the parser to its last character.
  virtual bool InlineIgnore(char c, TControlParser& parser) = 0;
  // The word just cut is skipped; the rule may have moved the parser further.
  virtual bool PreCheckIgnore(const std::string& word, TControlParser& parser) = 0;
  // The word is accepted although no dictionary holds it. The parser may be absent.
  virtual bool IgnoreWord(const std::string& word, TControlParser* parser) = 0;
  // The whole line is not checked.
  virtual bool IgnoreLine(const std::string& line) = 0;
};

class TParserIgnoreBase : public TParserIgnore {
 public:
  bool WantsInline() const override { return false; }
  bool WantsLine() const override { return false; }
  bool InlineIgnore(char, TControlParser&) override { return false; }
  bool PreCheckIgnore(const std::string&, TControlParser&) override { return false; }
  bool IgnoreWord(const std::string&, TControlParser*) override { return false; }
  bool IgnoreLine(const std::string&) override { return false; }
};

// Internet addresses: a scheme and a colon, "www." before a slash, the user part before "@".
class TURLIgnore : public TParserIgnoreBase {
 public:
  bool WantsInline() const override { return true; }
  bool PreCheckIgnore(const std::string& word, TControlParser& parser) override;
  bool IgnoreWord(const std::string& word, TControlParser* parser) override;
};

class TUppercaseWordIgnore : public TParserIgnoreBase {
 public:
  bool IgnoreWord(const std::string& word, TControlParser* parser) override;
};

class TNumbersIgnore : public TParserIgnoreBase {
 public:
  bool IgnoreWord(const std::string& word, TControlParser* parser) override;
};

// HTML tags, comments and "<% %>" / "<? ?>" blocks, and character entities by name.
class THTMLIgnore : public TParserIgnoreBase {
 public:
  bool WantsInline() const override { return true; }
  bool InlineIgnore(char c, TControlParser& parser) override;
  bool IgnoreWord(const std::string& word, TControlParser* parser) override;
};

// Lines of a reply that begin with one of the quote characters.
class TQuotedLineIgnore : public TParserIgnoreBase {
 public:
  explicit TQuotedLineIgnore(std::string quote_chars) : quote_chars_(std::move(quote_chars)) {}
  bool WantsLine() const override { return true; }
  bool IgnoreWord(const std::string& word, TControlParser* parser) override;
  bool IgnoreLine(const std::string& line) override;

 private:
  std::string quote_chars_;
};

// Single letters joined by periods, with or without the final period.
class TAbbreviationsIgnore : public TParserIgnoreBase {
 public:
  bool IgnoreWord(const std::string& word, TControlParser* parser) override;
};

// Whether the parser's characters from the current one on spell `text`. On success the parser
// stands on the last matched character; on failure it is back where it started, unless the
// text ended during the match.
bool MatchParserText(const std::string& text, TControlParser& parser);

}  // namespace spell
