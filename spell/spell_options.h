// The option set of the spelling engine: one bit per option, bit n for the option of ordinal n.
#pragma once

#include <cstdint>

namespace spell {

enum TSpellOption {
  soLiveSpelling = 0,
  soLiveCorrect = 1,
  soUpcase = 2,
  soNumbers = 3,
  soHTML = 4,
  soInternet = 5,
  soQuoted = 6,
  soAbbreviations = 7,
  soPrimaryOnly = 8,
  soRepeated = 9,
  soDUalCaps = 10,
  soUser1 = 11,
  soUser2 = 12,
  soUser3 = 13,
  soUser4 = 14,
};

using TSpellOptions = std::uint16_t;

constexpr TSpellOptions OptionBit(TSpellOption option) {
  return static_cast<TSpellOptions>(1u << static_cast<unsigned>(option));
}
constexpr bool HasOption(TSpellOptions options, TSpellOption option) {
  return (options & OptionBit(option)) != 0;
}

}  // namespace spell
