/*
 * Builds an HTML page as one string by walking the paragraphs and their runs in order. A span's
 * style comes from its own run alone, so runs do not depend on each other. Text is escaped with
 * entities, while a font name is filtered, as it sits in single quotes inside a double-quoted
 * attribute.
 */
#include "platform/classlib/rich_document.h"

#include <cstdio>

namespace classlib {
namespace {

// Going byte by byte keeps UTF-8 whole, because the replaced characters are ASCII and do not occur
// inside a multibyte sequence.
void AppendHtmlEscaped(std::string& html, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\n': html += "<br>"; break;
      default: html += c;
    }
  }
}

// A font name inside a quoted CSS value: characters that could end the value or the
// attribute are left out.
std::string CssFontName(const std::string& name) {
  std::string clean;
  for (const char c : name) {
    if (c == '\'' || c == '"' || c == ';' || c == '<' || c == '>' || c == '\\' || c == '{' ||
        c == '}' || c == '&' || static_cast<unsigned char>(c) < 0x20) {
      continue;
    }
    clean += c;
  }
  return clean;
}

const char* AlignmentName(TRichAlignment alignment) {
  switch (alignment) {
    case TRichAlignment::kCenter: return "center";
    case TRichAlignment::kRight: return "right";
    case TRichAlignment::kJustify: return "justify";
    case TRichAlignment::kLeft: break;
  }
  return "left";
}

std::string SpanStyle(const TRichTextStyle& style) {
  std::string css;
  const std::string font = CssFontName(style.FontName);
  if (!font.empty()) css += "font-family:'" + font + "'; ";
  char size[32];
  // 24 half points give 12pt and 23 give 11.5pt. Formatting integers keeps the decimal point a dot
  // in every locale.
  if (style.SizeHalfPoints % 2 == 0) {
    std::snprintf(size, sizeof size, "font-size:%dpt", style.SizeHalfPoints / 2);
  } else {
    std::snprintf(size, sizeof size, "font-size:%d.5pt", style.SizeHalfPoints / 2);
  }
  // The size ends without a semicolon, so each part added after it brings its own.
  css += size;
  if (style.Color) {
    char color[24];
    std::snprintf(color, sizeof color, "; color:#%06X", *style.Color & 0xFFFFFFu);
    css += color;
  }
  if (style.Bold) css += "; font-weight:bold";
  if (style.Italic) css += "; font-style:italic";
  if (style.Underline) css += "; text-decoration:underline";
  return css;
}

}  // namespace

std::string RichDocumentToHtml(const TRichDocument& document) {
  std::string html = "<html><body>\n";
  for (const TRichParagraph& paragraph : document.Paragraphs) {
    html += "<p style=\"margin-top:0; margin-bottom:0; white-space:pre-wrap; text-align:";
    html += AlignmentName(paragraph.Alignment);
    html += "\">";
    for (const TRichRun& run : paragraph.Runs) {
      html += "<span style=\"" + SpanStyle(run.Style) + "\">";
      AppendHtmlEscaped(html, run.Text);
      html += "</span>";
    }
    // A paragraph without content would collapse to no height; the break keeps it one line high.
    if (paragraph.Runs.empty()) html += "<br>";
    html += "</p>\n";
  }
  html += "</body></html>\n";
  return html;
}

}  // namespace classlib
