/*
 * Translates colour values to their names and back by walking one constant table from the top.
 * Both directions use the same rows, and since no value or name occurs twice, a name written for a
 * colour reads back as that colour. A value must match in full, high byte included, and a colour
 * or name outside the table gives nothing.
 */
#include "color_names.h"

#include <cstdint>

#include "platform/os/code_page.h"

namespace classlib {
namespace {

// The value is unsigned so that system colours, which are negative as a TColor, can be written as
// plain hex.
struct NamedColor {
  std::uint32_t value;
  std::string_view name;
};

// The names are literals, so the views ColorToIdent returns stay valid for the whole run.
constexpr NamedColor kNamedColors[] = {
    {0x000000, "clBlack"},       {0x000080, "clMaroon"},      {0x008000, "clGreen"},
    {0x008080, "clOlive"},       {0x800000, "clNavy"},        {0x800080, "clPurple"},
    {0x808000, "clTeal"},        {0x808080, "clGray"},        {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},         {0x00FF00, "clLime"},        {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},        {0xFF00FF, "clFuchsia"},     {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},       {0xC0DCC0, "clMoneyGreen"},  {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},       {0xA4A0A0, "clMedGray"},
    {0xFF000000, "clScrollBar"}, {0xFF000001, "clBackground"}, {0xFF000002, "clActiveCaption"},
    {0xFF000003, "clInactiveCaption"}, {0xFF000004, "clMenu"}, {0xFF000005, "clWindow"},
    {0xFF000006, "clWindowFrame"}, {0xFF000007, "clMenuText"}, {0xFF000008, "clWindowText"},
    {0xFF000009, "clCaptionText"}, {0xFF00000A, "clActiveBorder"},
    {0xFF00000B, "clInactiveBorder"}, {0xFF00000C, "clAppWorkSpace"},
    {0xFF00000D, "clHighlight"}, {0xFF00000E, "clHighlightText"}, {0xFF00000F, "clBtnFace"},
    {0xFF000010, "clBtnShadow"}, {0xFF000011, "clGrayText"}, {0xFF000012, "clBtnText"},
    {0xFF000013, "clInactiveCaptionText"}, {0xFF000014, "clBtnHighlight"},
    {0xFF000015, "cl3DDkShadow"}, {0xFF000016, "cl3DLight"}, {0xFF000017, "clInfoText"},
    {0xFF000018, "clInfoBk"},    {0xFF00001A, "clHotLight"},
    {0xFF00001B, "clGradientActiveCaption"}, {0xFF00001C, "clGradientInactiveCaption"},
    {0xFF00001D, "clMenuHighlight"}, {0xFF00001E, "clMenuBar"},
    {0x1FFFFFFF, "clNone"},      {0x20000000, "clDefault"},
};

}  // namespace

std::optional<std::string_view> ColorToIdent(TColor color) {
  for (const NamedColor& named : kNamedColors) {
    // The cast brings a negative TColor to the table's form: clBtnFace compares as 0xFF00000F.
    if (named.value == static_cast<std::uint32_t>(color)) return named.name;
  }
  return std::nullopt;
}

std::optional<TColor> IdentToColor(std::string_view name) {
  for (const NamedColor& named : kNamedColors) {
    if (os::Cp1252SameText(named.name, name)) return static_cast<TColor>(named.value);
  }
  return std::nullopt;
}

}  // namespace classlib
