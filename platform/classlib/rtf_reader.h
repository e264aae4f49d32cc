// Our reader of rich text (RTF) into a rich document: fonts, sizes, colours, bold, italic,
// underline, paragraphs with their alignment, line breaks, tabs, Windows-1252 escapes and
// Unicode characters. Destinations it does not show (pictures, objects, style sheets, document
// information, anything marked optional) are passed over. Clipboard rich text comes from any
// program: the reader accepts any bytes, never throws for them, and bounds its group nesting
// and the numbers it reads.
#pragma once

#include <string_view>

#include "platform/classlib/rich_document.h"

namespace classlib {

// Reads up to the end of the outermost group, the first zero byte or the end of the bytes.
// Bytes that do not begin with "{\rtf" give an empty document.
TRichDocument ReadRtf(std::string_view rtf);

}  // namespace classlib
