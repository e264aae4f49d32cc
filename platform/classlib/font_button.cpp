/*
 * Keeps a button's font and exposes its parts as "Font." properties. Changes to the font from
 * code, the dialog or a property all go through SetFont, which runs OnChange when the font really
 * differs. Charset and orientation are kept beside the TFont, so setting them does not run
 * OnChange.
 */
#include "font_button.h"

#include <array>
#include <string_view>

namespace classlib {
namespace {

constexpr std::string_view kFontPrefix = "Font.";
constexpr std::int64_t kMaxPoints = 1638;  // the largest size whose pixel height fits 16 bits
constexpr std::int64_t kPixelsPerInch = 96;
constexpr std::int64_t kPointsPerInch = 72;

// Indexed by TFontPitch, so the order has to follow the enumeration.
constexpr std::array<std::string_view, 3> kPitchNames = {"fpDefault", "fpVariable", "fpFixed"};
// Position n names style bit n, so the order has to follow the TFontStyle bits.
constexpr std::array<std::string_view, 4> kStyleNames = {"fsBold", "fsItalic", "fsUnderline",
                                                         "fsStrikeOut"};

// Rounds to the nearest whole number for values of zero or more: 8 points give (768 + 36) / 72 =
// 11 pixels, and 11 pixels give (792 + 48) / 96 = 8 points.
std::int64_t RoundedRatio(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  return (value * numerator + denominator / 2) / denominator;
}

const std::int64_t* AsInteger(const TPropertyValue& value) { return std::get_if<std::int64_t>(&value); }

// Lists the names in bit order: style 5 gives fsBold and fsUnderline.
TSetValue StyleSet(TFontStyles style) {
  TSetValue set;
  for (std::size_t bit = 0; bit < kStyleNames.size(); ++bit) {
    if ((style >> bit) & 1) set.members.emplace_back(kStyleNames[bit]);
  }
  return set;
}

// One unknown name refuses the whole set. A repeated name changes nothing, and an empty set clears
// the style.
std::optional<TFontStyles> StyleBits(const TSetValue& set) {
  TFontStyles style = 0;
  for (const std::string& member : set.members) {
    std::size_t bit = 0;
    while (bit < kStyleNames.size() && !IsProperty(member, kStyleNames[bit])) ++bit;
    if (bit == kStyleNames.size()) return std::nullopt;
    style |= static_cast<TFontStyles>(1u << bit);
  }
  return style;
}

}  // namespace

void TFontButton::SetFont(TFont font) {
  // This test also ends the recursion when an OnChange handler sets the same font again.
  if (font == font_) return;
  font_ = std::move(font);
  if (OnChange) OnChange(*this);
}

void TFontButton::Click() {
  if (!IsUsable() || !Visible() || !FontDialog) return;
  const std::optional<TFont> chosen = FontDialog(font_);
  if (!chosen) return;
  // OnChange runs first, and only for a different font; OnFontChosen runs even if the user
  // confirmed the old one.
  SetFont(*chosen);
  if (OnFontChosen) OnFontChosen(*this);
}

std::optional<TPropertyValue> TFontButton::GetPropertyValue(std::string_view path) const {
  // The length test refuses a bare "Font.", so a property name always remains after the prefix.
  if (path.size() <= kFontPrefix.size() || !IsProperty(path.substr(0, kFontPrefix.size()), kFontPrefix)) {
    return std::nullopt;
  }
  const std::string_view name = path.substr(kFontPrefix.size());
  if (IsProperty(name, "Charset")) return std::int64_t{charset_};
  if (IsProperty(name, "Color")) return TColorValue{font_.Color};
  if (IsProperty(name, "Height")) return -RoundedRatio(font_.Size, kPixelsPerInch, kPointsPerInch);
  if (IsProperty(name, "Name")) return font_.Name;
  if (IsProperty(name, "Orientation")) return std::int64_t{orientation_};
  if (IsProperty(name, "Pitch")) return TIdentValue{std::string(kPitchNames[font_.Pitch])};
  if (IsProperty(name, "Size")) return std::int64_t{font_.Size};
  if (IsProperty(name, "Style")) return StyleSet(font_.Style);
  return std::nullopt;
}

bool TFontButton::SetPropertyValue(std::string_view path, const TPropertyValue& value) {
  if (path.size() <= kFontPrefix.size() || !IsProperty(path.substr(0, kFontPrefix.size()), kFontPrefix)) {
    return false;
  }
  const std::string_view name = path.substr(kFontPrefix.size());
  // Edits go to a copy that is stored only at the end, so a refused value leaves the button's font
  // as it was.
  TFont font = font_;
  const std::int64_t* number = AsInteger(value);
  // A known name with a wrong kind or an out-of-range number matches no branch and ends in the
  // final return false.
  if (IsProperty(name, "Charset") && number != nullptr && *number >= 0 && *number <= 255) {
    charset_ = static_cast<std::int32_t>(*number);
    return true;
  }
  if (IsProperty(name, "Orientation") && number != nullptr && *number >= -3600 && *number <= 3600) {
    orientation_ = static_cast<std::int32_t>(*number);
    return true;
  }
  if (IsProperty(name, "Size") && number != nullptr && *number >= 1 && *number <= kMaxPoints) {
    font.Size = static_cast<std::int32_t>(*number);
  } else if (IsProperty(name, "Height") && number != nullptr && *number != 0 &&
             *number >= -kMaxPoints * 2 && *number <= kMaxPoints * 2) {
    // The sign is dropped, so -11 and 11 both set 8 points, and reading Height afterwards gives
    // -11.
    const std::int64_t points = RoundedRatio(*number < 0 ? -*number : *number, kPointsPerInch, kPixelsPerInch);
    if (points < 1) return false;
    font.Size = static_cast<std::int32_t>(points);
  } else if (const TColorValue* color = std::get_if<TColorValue>(&value); IsProperty(name, "Color") && color) {
    font.Color = color->color;
  } else if (const std::string* text = std::get_if<std::string>(&value); IsProperty(name, "Name") && text) {
    font.Name = *text;
  } else if (const TIdentValue* pitch = std::get_if<TIdentValue>(&value); IsProperty(name, "Pitch") && pitch) {
    std::size_t index = 0;
    while (index < kPitchNames.size() && !IsProperty(pitch->name, kPitchNames[index])) ++index;
    if (index == kPitchNames.size()) return false;
    font.Pitch = static_cast<TFontPitch>(index);
  } else if (const TSetValue* set = std::get_if<TSetValue>(&value); IsProperty(name, "Style") && set) {
    const std::optional<TFontStyles> style = StyleBits(*set);
    if (!style) return false;
    font.Style = *style;
  } else {
    return false;
  }
  // Setting the value the font already has still returns true, without an OnChange.
  SetFont(std::move(font));
  return true;
}

}  // namespace classlib
