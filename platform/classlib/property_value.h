// A published property's value as forms, savers and storages exchange it: the kinds that the
// class library's streaming knows (booleans, integers, floating-point numbers, texts, string
// lists, colours, enumeration values by name and sets of names). A plain value.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/classlib/color.h"

namespace classlib {

using TStringLines = std::vector<std::string>;

struct TColorValue {
  TColor color = 0;
  friend bool operator==(const TColorValue&, const TColorValue&) = default;
};

// An enumeration value by its name ("fpFixed").
struct TIdentValue {
  std::string name;
  friend bool operator==(const TIdentValue&, const TIdentValue&) = default;
};

// A set by its members' names, in the order of the enumeration.
struct TSetValue {
  std::vector<std::string> members;
  friend bool operator==(const TSetValue&, const TSetValue&) = default;
};

using TPropertyValue = std::variant<bool, std::int64_t, double, std::string, TStringLines,
                                    TColorValue, TIdentValue, TSetValue>;

}  // namespace classlib
