// A formatted text as the rich-text viewer shows it: paragraphs of runs, each run one font,
// size, colour and bold/italic/underline state, and the document as HTML for a view that
// shows HTML rich text. Run texts are UTF-8: a rich text may hold characters Windows-1252
// lacks, and the document only travels to a view. A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace classlib {

enum class TRichAlignment { kLeft, kCenter, kRight, kJustify };

struct TRichTextStyle {
  std::string FontName;  // empty: the view's default
  std::int32_t SizeHalfPoints = 24;
  std::optional<std::uint32_t> Color;  // 0xRRGGBB; none: the view's text colour
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  friend bool operator==(const TRichTextStyle&, const TRichTextStyle&) = default;
};

struct TRichRun {
  TRichTextStyle Style;
  std::string Text;  // UTF-8; '\n' is a line break inside the paragraph, '\t' a tab
};

struct TRichParagraph {
  TRichAlignment Alignment = TRichAlignment::kLeft;
  std::vector<TRichRun> Runs;
};

struct TRichDocument {
  std::vector<TRichParagraph> Paragraphs;
  bool Empty() const { return Paragraphs.empty(); }
};

// The document as an HTML page (UTF-8): one paragraph element per paragraph, one span per
// run with its style inline. Texts and font names are escaped, so nothing of the document can
// add markup.
std::string RichDocumentToHtml(const TRichDocument& document);

}  // namespace classlib
