// How X selection targets and Windows clipboard formats meet: which targets carry text,
// images, file lists, HTML and rich text, and the conversions between their byte forms.
// Everything else travels as a registered format named after its target, bytes unchanged.
// Plain functions without Xlib.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/clipboard_formats.h"

namespace x11 {

using Bytes = std::vector<std::uint8_t>;

enum class TargetKind {
  kSkipped,   // protocol targets (TARGETS, TIMESTAMP, MULTIPLE ...), never a format
  kText,      // UTF8_STRING, text/plain;charset=utf-8, STRING, TEXT, text/plain
  kImage,     // image/png, image/bmp
  kFileList,  // text/uri-list, x-special/gnome-copied-files
  kHtml,      // text/html
  kRichText,  // text/rtf
  kOther,     // a registered format of the target's own name
};
TargetKind KindOfTarget(std::string_view target);

// The registered names the HTML and rich-text formats have on the clipboard.
inline constexpr const char* kHtmlFormatName = "HTML Format";
inline constexpr const char* kRichTextFormatName = "Rich Text Format";

// A few formats X11 programs spell as a target of another name: password managers mark the
// copies clipboard viewers are to leave alone with KDE's hint, where the desktop's programs
// put "Clipboard Viewer Ignore". Every other target names its format itself.
inline constexpr const char* kPasswordManagerHintTarget = "x-kde-passwordManagerHint";
std::string FormatNameOfTarget(std::string_view target);
std::string TargetOfFormatName(std::string_view format_name);

// Text: CF_TEXT holds Windows-1252 with a NUL, CF_UNICODETEXT UTF-16LE with a 16-bit NUL.
// Reading stops at the first NUL; invalid UTF-8 becomes U+FFFD in CF_UNICODETEXT. CF_TEXT
// carries what the code page lacks (invalid bytes included) as the code page's escapes, and
// Utf8FromAnsiText restores them.
Bytes AnsiTextFromUtf8(std::string_view utf8);
Bytes UnicodeTextFromUtf8(std::string_view utf8);
std::string Utf8FromAnsiText(const Bytes& text);
std::string Utf8FromUnicodeText(const Bytes& text);
std::string Utf8FromLatin1(std::string_view latin1);
// STRING is Latin-1: characters beyond it become '?'.
std::string Latin1FromUtf8(std::string_view utf8);

// Images: CF_DIB is a BMP file without its 14-byte file header (the other way is
// classlib::BmpFileFromDib).
std::optional<Bytes> DibFromBmpFile(const Bytes& bmp);
// Decoded to a 32-bit bottom-up DIB; nothing when the bytes are no picture.
std::optional<Bytes> DibFromPng(const Bytes& png);
std::optional<Bytes> PngFromDib(const Bytes& dib);

// File lists: CF_HDROP holds a DROPFILES header and the paths as UTF-16LE, each ended by a
// NUL and the list by one more. file:// addresses only; percent escapes are undone.
Bytes DropFilesFromUriList(std::string_view uri_list);
// The file paths of a uri-list (file:// addresses only, escapes undone), one a line: a file
// list's text.
std::vector<std::string> PathsOfUriList(std::string_view uri_list);
std::string PathsTextFromUriList(std::string_view uri_list);
std::string UriListFromDropFiles(const Bytes& drop_files);
// "copy" and a line per address.
std::string GnomeCopiedFilesFromDropFiles(const Bytes& drop_files);

// HTML: the "HTML Format" header with its offsets before the page; the whole page is the
// fragment.
Bytes HtmlFormatFromHtml(std::string_view html);
std::string HtmlFromHtmlFormat(const Bytes& html_format);

}  // namespace x11
