/*
 * Supplies the replacement rules that TPhoneticsMap loads into its trie when a language is set.
 * PhoneticRulesOf picks one of four tables by primary language; each table is built on its first
 * use and then shared by reference for the rest of the program. Row order carries no weight while
 * sources differ, since the trie prefers the longest matching source, but a repeated source would
 * override the earlier row. Past the letters kept at the start of a word, a letter that no rule
 * matches adds nothing to the code, apart from a final English 'y'.
 */
#include "phonetic_rules.h"

namespace spell {
namespace {

// Lower-case sources only; the Russian set is in Windows code page 1251.
const std::vector<PhoneticRule>& EnglishRules() {
  // A consumed count below the source length leaves the context for the next match. With one
  // letter kept, "nation" starts as "n"; "tio" gives 'x' but consumes just the 't', then 'i' and
  // 'o' find no rule, and 'n' completes "nxn".
  static const std::vector<PhoneticRule> rules = {
      {"b", "b", 1},
      {"cia", "x", 1},
      {"ch", "x", 2},
      {"ci", "s", 1},
      {"ce", "s", 1},
      {"cy", "s", 1},
      {"c", "k", 1},
      {"dge", "j", 2},
      {"dgy", "j", 2},
      {"dgi", "j", 2},
      {"d", "t", 1},
      {"f", "f", 1},
      {"gha", "k", 2},
      {"ghe", "k", 2},
      {"ghi", "k", 2},
      {"gho", "k", 2},
      {"ghu", "k", 2},
      {"ghy", "k", 2},
      {"gh", "k", 2},
      {"gn", "n", 2},
      {"gi", "j", 1},
      {"ge", "j", 1},
      {"gy", "j", 1},
      {"g", "k", 1},
      {"h", "h", 1},
      {"aha", "h", 2},
      {"ahe", "h", 2},
      {"ahi", "h", 2},
      {"aho", "h", 2},
      {"ahu", "h", 2},
      {"eha", "h", 2},
      {"ehe", "h", 2},
      {"ehi", "h", 2},
      {"eho", "h", 2},
      {"ehu", "h", 2},
      {"iha", "h", 2},
      {"ihe", "h", 2},
      {"ihi", "h", 2},
      {"iho", "h", 2},
      {"ihu", "h", 2},
      {"oha", "h", 2},
      {"ohe", "h", 2},
      {"ohi", "h", 2},
      {"oho", "h", 2},
      {"ohu", "h", 2},
      {"uha", "h", 2},
      {"uhe", "h", 2},
      {"uhi", "h", 2},
      {"uho", "h", 2},
      {"uhu", "h", 2},
      {"ah", "h", 2},
      {"eh", "h", 2},
      {"ih", "h", 2},
      {"oh", "h", 2},
      {"uh", "h", 2},
      {"j", "j", 1},
      {"ck", "k", 2},
      {"k", "k", 1},
      {"lly", "ly", 3},
      {"ly", "ly", 2},
      {"l", "l", 1},
      {"m", "m", 1},
      {"n", "n", 1},
      {"ph", "f", 2},
      {"p", "p", 1},
      {"q", "k", 1},
      {"r", "r", 1},
      {"sh", "x", 2},
      {"sio", "x", 1},
      {"sia", "x", 1},
      {"s", "s", 1},
      {"tia", "x", 1},
      {"tio", "x", 1},
      {"th", "0", 2},
      {"tch", "x", 3},
      {"t", "t", 1},
      {"v", "f", 1},
      {"wa", "w", 1},
      {"we", "w", 1},
      {"wi", "w", 1},
      {"wo", "w", 1},
      {"wu", "w", 1},
      {"wy", "w", 1},
      {"x", "ks", 1},
      {"ya", "y", 1},
      {"ye", "y", 1},
      {"yi", "y", 1},
      {"yo", "y", 1},
      {"yu", "y", 1},
      {"yy", "y", 2},
  };
  return rules;
}

const std::vector<PhoneticRule>& RussianRules() {
  // Many single letters become two bytes, which uses up the code length twice as fast. The
  // duplicate check compares the code's last byte with the replacement's first, so it would miss a
  // repeated \xED, whose replacement ends in \xFC; the row for the pair takes both at once.
  static const std::vector<PhoneticRule> rules = {
      {"\xE1", "\xE1\xFC", 1},
      {"\xE2", "\xE2\xFC", 1},
      {"\xE3", "\xE3\xFC", 1},
      {"\xE4", "\xF2", 1},
      {"\xE7", "\xF1", 1},
      {"\xEA", "\xE3", 1},
      {"\xEB", "\xEB\xFC", 1},
      {"\xEC", "\xEC\xFC", 1},
      {"\xED", "\xED\xFC", 1},
      {"\xEF", "\xEF\xFC", 1},
      {"\xF0", "\xF0\xFC", 1},
      {"\xF1", "\xF1\xFC", 1},
      {"\xF2", "\xF2\xFC", 1},
      {"\xE6", "\xF8", 1},
      {"\xEE", "\xE0", 1},
      {"\xEE\xF0\xEE", "\xEE\xF0\xE0", 3},
      {"\xEE\xEB\xEE", "\xEE\xEB\xE0", 3},
      {"\xED\xED", "\xED", 2},
      {"\xF1\xF1", "\xF1", 2},
      {"\xE5\xE5", "\xE5", 2},
      {"\xE6\xE8", "\xE6\xFB", 2},
      {"\xF8\xE8", "\xF8\xFB", 2},
      {"\xF9", "\xF8\xFC", 1},
      {"\xF9\xF3", "\xF8\xFE", 2},
      {"\xF1\xF7", "\xF9", 2},
  };
  return rules;
}

const std::vector<PhoneticRule>& FrenchRules() {
  // Letters that share a replacement become interchangeable after the kept start: "bateau" and
  // "badeau" both give "bd".
  static const std::vector<PhoneticRule> rules = {
      {"b", "b", 1},
      {"p", "b", 1},
      {"c", "c", 1},
      {"k", "c", 1},
      {"q", "c", 1},
      {"d", "d", 1},
      {"t", "d", 1},
      {"l", "l", 1},
      {"m", "m", 1},
      {"n", "m", 1},
      {"r", "r", 1},
      {"g", "g", 1},
      {"j", "g", 1},
      {"x", "x", 1},
      {"z", "x", 1},
      {"s", "x", 1},
      {"f", "f", 1},
  };
  return rules;
}

const std::vector<PhoneticRule>& GeneralRules() {
  // The groups are wider here: "task" and "tack" both give "tk", the final 'k' being dropped as a
  // duplicate.
  static const std::vector<PhoneticRule> rules = {
      {"b", "b", 1},
      {"f", "b", 1},
      {"p", "b", 1},
      {"v", "b", 1},
      {"c", "k", 1},
      {"g", "k", 1},
      {"j", "k", 1},
      {"k", "k", 1},
      {"q", "k", 1},
      {"s", "k", 1},
      {"x", "k", 1},
      {"z", "k", 1},
      {"d", "d", 1},
      {"t", "d", 1},
      {"l", "l", 1},
      {"m", "m", 1},
      {"n", "m", 1},
  };
  return rules;
}

}  // namespace

const std::vector<PhoneticRule>& PhoneticRulesOf(int primary_language) {
  switch (primary_language) {
    case 9:
      return EnglishRules();
    case 25:
      return RussianRules();
    case 12:
      return FrenchRules();
    // Ids without a table of their own land here, so no language is left without rules.
    default:
      return GeneralRules();
  }
}

}  // namespace spell
