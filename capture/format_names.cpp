/*
 * Keeps the constant name tables and answers the membership questions with a linear search for an
 * exact match. The spans handed out view static arrays, so they stay valid for the whole run, and
 * the order of an array is the order its callers see.
 */
#include "capture/format_names.h"

#include <algorithm>
#include <array>

namespace capture {
namespace {

// Ids have gaps, so an index is no id: id 128 sits at index 17. Keep the 26 in step with the rows,
// as a larger count would add entries with id 0 and an empty name.
constexpr std::array<StandardFormatName, 26> kStandardNames = {{
    {1, "CF_TEXT"},           {2, "CF_BITMAP"},          {3, "CF_METAFILEPICT"},
    {4, "CF_SYLK"},           {5, "CF_DIF"},             {6, "CF_TIFF"},
    {7, "CF_OEMTEXT"},        {8, "CF_DIB"},             {9, "CF_PALETTE"},
    {10, "CF_PENDATA"},       {11, "CF_RIFF"},           {12, "CF_WAVE"},
    {13, "CF_UNICODETEXT"},   {14, "CF_ENHMETAFILE"},    {15, "CF_HDROP"},
    {16, "CF_LOCALE"},        {17, "CF_DIBV5"},          {128, "CF_OWNERDISPLAY"},
    {129, "CF_DSPTEXT"},      {130, "CF_DSPBITMAP"},     {131, "CF_DSPMETAFILEPICT"},
    {142, "CF_DSPENHMETAFILE"}, {512, "CF_PRIVATEFIRST"}, {767, "CF_PRIVATELAST"},
    {768, "CF_GDIOBJFIRST"},  {1023, "CF_GDIOBJLAST"},
}};

constexpr std::array<std::string_view, 4> kRichTextNames = {"Rich Text Format", "CF_RTF",
                                                            "CF_RTFNOOBJS", "CF_RETEXTOBJ"};
constexpr std::array<std::string_view, 2> kHtmlNames = {"HTML Format", "CF_HTML"};
// Each accepted spelling needs its own entry: "image/png" and "PNG" match, "png" does not.
constexpr std::array<std::string_view, 9> kImageNames = {
    "image/gif", "GIF", "image/jpeg", "JPEG", "JPG", "image/png", "PNG", "image/tiff", "TIFF"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::span<const StandardFormatName> StandardFormatNames() { return kStandardNames; }
std::span<const std::string_view> RichTextFormatNames() { return kRichTextNames; }
std::span<const std::string_view> HtmlFormatNames() { return kHtmlNames; }

bool IsRichTextFormatName(std::string_view name) { return Contains(kRichTextNames, name); }
bool IsHtmlFormatName(std::string_view name) { return Contains(kHtmlNames, name); }
bool IsImageFormatName(std::string_view name) { return Contains(kImageNames, name); }

}  // namespace capture
