// The word cutter: decides which characters belong to a word and cuts the next word out of a
// control parser, letting the ignore rules skip stretches of text through two callbacks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "control_parser.h"
#include "spell_check_mode.h"

namespace spell {

class TParsingEngine {
 public:
  // Asked at every character where a word could begin; skip: the rule moved the parser past
  // the text it ignores.
  using InlineIgnoreHandler = std::function<void(char c, TControlParser& parser, bool& skip)>;
  // Asked for every word cut; skip: the word is passed over (the rule may have moved on).
  using PreCheckIgnoreHandler =
      std::function<void(const std::string& word, TControlParser& parser, bool& skip)>;

  virtual ~TParsingEngine() = default;

  // Places the parser for a check in the mode; nothing without a parser.
  virtual void PrepareCheck(TControlParser* parser, TSpellCheckMode mode) = 0;
  // Moves to (x, y), then back over word characters; ends on the character before the word.
  virtual void MoveToWordStart(TControlParser& parser, int x, int y) = 0;
  // The next word, empty at the end of the text. The parser then stands on the first character
  // after the word.
  virtual std::string NextWord(TControlParser& parser) = 0;

  InlineIgnoreHandler inline_ignore;
  PreCheckIgnoreHandler pre_check_ignore;
};

class TMainParsingEngine : public TParsingEngine {
 public:
  TMainParsingEngine();

  void PrepareCheck(TControlParser* parser, TSpellCheckMode mode) override;
  void MoveToWordStart(TControlParser& parser, int x, int y) override;
  std::string NextWord(TControlParser& parser) override;

  // Characters that count as word characters besides the alphanumeric ones.
  void SetCharSet(const std::string& char_set);
  const std::string& CharSet() const { return char_set_; }
  // On: the apostrophe ends a word (l'homme gives l and homme).
  void SetFrenchElisions(bool on);
  bool FrenchElisions() const { return french_elisions_; }
  // French elisions for French; the letter 0xA3 for Polish, Czech and Hungarian.
  void SetLanguage(std::int32_t lcid);

  bool IsWordChar(unsigned char c) const { return word_chars_[c]; }
  bool IsWordStartChar(unsigned char c) const;
  bool IsMidWordChar(unsigned char c) const;
  bool IsWordEndChar(unsigned char c) const;

  // A word cut off by the end of the text or the end limit is kept only when this is set.
  bool incomplete_last_word_allowed = false;
  bool mid_word_period_allowed = true;

 private:
  void BuildCharTable();
  bool GrowsPast(char c, std::string& word, bool& period_mark, TControlParser& parser) const;

  std::string char_set_;
  std::array<bool, 256> word_chars_{};
  std::string forbidden_everywhere_;
  std::string forbidden_at_start_;
  std::string forbidden_at_end_;
  std::string forbidden_inside_;
  bool french_elisions_ = false;
};

}  // namespace spell
