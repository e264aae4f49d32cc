// The phonetic map: replacement rules of one language kept in a trie with one child per byte,
// and the short phonetic code a word reduces to. Sound-alike suggestions compare these codes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace spell {

class TReplaceNode {
 public:
  TReplaceNode() = default;
  virtual ~TReplaceNode() = default;
  TReplaceNode(const TReplaceNode&) = delete;
  TReplaceNode& operator=(const TReplaceNode&) = delete;

  // The longest rule whose source matches text from position (counted from 1): its
  // replacement and how many characters it consumes. False when no rule matches.
  virtual bool FindReplacement(const std::string& text, std::string& replacement,
                               std::size_t position, int& consumed) const;
  virtual void Clear();
  // A later rule with the same source replaces the earlier one.
  virtual void AddRule(const std::string& source, const std::string& replacement, int consumed);

 private:
  std::array<std::unique_ptr<TReplaceNode>, 256> children_{};
  bool has_children_ = false;
  bool is_rule_end_ = false;
  std::string replacement_;
  int consumed_ = 0;
};

class TPhoneticsMap : public TReplaceNode {
 public:
  // Loads the rule set of the LCID's primary language (9 English, 25 Russian, 12 French,
  // anything else the general set); nothing happens when the LCID is the current one.
  virtual void SetLanguage(std::int32_t lcid);
  // Values of 0 or less are ignored.
  virtual void SetStartDepth(int depth);
  virtual std::string PhoneticCode(const std::string& word) const;
  // Whether a suggestion at this edit distance is close enough for a word of this length.
  virtual bool WithinDistance(const std::string& word, int distance) const;

  std::int32_t Language() const { return language_; }
  int StartDepth() const { return start_depth_; }
  int DistanceDivisor() const { return distance_divisor_; }
  // A divisor below 1 is a configuration error; it is taken as 1.
  void SetDistanceDivisor(int divisor) { distance_divisor_ = divisor < 1 ? 1 : divisor; }
  int DistanceMaximum() const { return distance_maximum_; }
  void SetDistanceMaximum(int maximum) { distance_maximum_ = maximum; }

 private:
  int start_depth_ = 1;
  bool remove_duplicates_ = true;
  int code_length_limit_ = 6;
  std::int32_t language_ = -1;  // so that the first choice of a language loads rules
  int distance_divisor_ = 2;
  int distance_maximum_ = 4;
};

}  // namespace spell
