// TTypeSet: a set of byte codes (data types, subtypes or node kinds), as the verifier's checks
// and messages name them. A value type; usable in constant expressions.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace dbe {

class TTypeSet {
 public:
  constexpr TTypeSet() = default;
  constexpr TTypeSet(std::initializer_list<std::uint8_t> codes) {
    for (const std::uint8_t code : codes) Add(code);
  }

  // The codes first..last, both included.
  static constexpr TTypeSet Range(std::uint8_t first, std::uint8_t last) {
    TTypeSet set;
    for (int code = first; code <= last; ++code) set.Add(static_cast<std::uint8_t>(code));
    return set;
  }

  constexpr void Add(std::uint8_t code) { bits_[code / 64] |= std::uint64_t{1} << (code % 64); }
  constexpr bool Contains(std::uint8_t code) const {
    return (bits_[code / 64] >> (code % 64)) & 1;
  }
  constexpr bool Empty() const { return (bits_[0] | bits_[1] | bits_[2] | bits_[3]) == 0; }
  constexpr TTypeSet operator|(const TTypeSet& other) const {
    TTypeSet set;
    for (int i = 0; i < 4; ++i) set.bits_[i] = bits_[i] | other.bits_[i];
    return set;
  }
  constexpr bool operator==(const TTypeSet&) const = default;

 private:
  std::array<std::uint64_t, 4> bits_{};
};

}  // namespace dbe
