// The rich-text reader: fonts, sizes, colours, bold and italic, paragraphs and their
// alignment, Windows-1252 and Unicode escapes, passed-over destinations, the HTML it gives a
// view, and damaged or hostile input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/rtf_reader.h"
#include "rtf_fuzz.h"
#include "support/mutated_inputs.h"

namespace classlib {
namespace {

// One golden case. The RTF is only the tail of a document: kHead leaves the outer group open, and
// each tail closes it with its last brace.
struct RtfCase {
  const char* name;
  const char* rtf;
  std::string html;  // the body between "<html><body>\n" and "</body></html>\n"
};

// Font 0 is Arial and the default, font 1 Times New Roman. The lone semicolon that opens the
// colour table makes entry 0 the automatic colour, so \cf1 is red and \cf2 is 0, 128, 255, or
// #0080FF.
constexpr char kHead[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\froman Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue255;}";

// Strips the fixed wrapper. The length check keeps the subtraction from wrapping below zero, and
// the BAD: prefix makes a wrong wrapper show up as a readable mismatch.
std::string Body(const std::string& html) {
  const std::string head = "<html><body>\n";
  const std::string tail = "</body></html>\n";
  if (html.rfind(head, 0) != 0 || html.size() < head.size() + tail.size()) return "BAD:" + html;
  return html.substr(head.size(), html.size() - head.size() - tail.size());
}

// Stops right before the alignment's value, so each expected paragraph continues with left or
// center and closes the tag itself.
constexpr char kP[] = "<p style=\"margin-top:0; margin-bottom:0; white-space:pre-wrap; text-align:";

TEST(RtfReader, GoldenHtml) {
  const RtfCase cases[] = {
      {"plain text in the default font", "\\fs20 Hello world\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:10pt\">Hello world</span></p>\n"},
      {"fonts by number", "\\f1\\fs24 Serif \\f0 Sans\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Times New Roman'; font-size:12pt\">Serif </span>"
         "<span style=\"font-family:'Arial'; font-size:12pt\">Sans</span></p>\n"},
      {"colours, auto colour first", "\\cf1 red\\cf2 blue\\cf0 auto\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt; color:#FF0000\">red</span>"
         "<span style=\"font-family:'Arial'; font-size:12pt; color:#0080FF\">blue</span>"
         "<span style=\"font-family:'Arial'; font-size:12pt\">auto</span></p>\n"},
      {"bold, italic and underline, groups restore", "{\\b bold {\\i both}}\\ul under\\ulnone  plain\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt; font-weight:bold\">bold </span>"
         "<span style=\"font-family:'Arial'; font-size:12pt; font-weight:bold; font-style:italic\">both</span>"
         "<span style=\"font-family:'Arial'; font-size:12pt; text-decoration:underline\">under</span>"
         "<span style=\"font-family:'Arial'; font-size:12pt\"> plain</span></p>\n"},
      {"paragraphs, alignment and line breaks", "\\pard\\qc One\\line two\\par\\pard Three\\par\\par}",
       std::string(kP) + "center\"><span style=\"font-family:'Arial'; font-size:12pt\">One<br>two</span></p>\n"
       + std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt\">Three</span></p>\n"
       + std::string(kP) + "left\"><br></p>\n"},
      {"Windows-1252 escapes", "caf\\'e9 \\'80 \\'93q\\'94\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt\">caf\xC3\xA9 \xE2\x82\xAC "
         "\xE2\x80\x9Cq\xE2\x80\x9D</span></p>\n"},
      {"Unicode with its fallback skipped", "\\uc1\\u8364?\\u-3913?x\\uc0\\u1046 y\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt\">\xE2\x82\xAC\xEF\x82\xB7xЖy</span></p>\n"},
      {"markup in the text is escaped", "a<b>&\"c\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt\">a&lt;b&gt;&amp;&quot;c</span></p>\n"},
      {"optional and hidden destinations pass", "{\\*\\generator Word;}{\\info{\\title T}}"
       "{\\pict\\pngblip 89504e47}{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt\">link</span></p>\n"},
      {"literal braces, backslash and tab", "\\{x\\}\\\\\\tab y\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Arial'; font-size:12pt\">{x}\\\ty</span></p>\n"},
      {"plain resets the character format", "\\b\\f1\\cf1 x\\plain y\\par}",
       std::string(kP) + "left\"><span style=\"font-family:'Times New Roman'; font-size:12pt; color:#FF0000; font-weight:bold\">x</span>"
         "<span style=\"font-family:'Arial'; font-size:12pt\">y</span></p>\n"},
  };
  for (const RtfCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Body(RichDocumentToHtml(ReadRtf(std::string(kHead) + row.rtf))), row.html);
  }
}

TEST(RtfReader, DocumentModel) {
  const TRichDocument document =
      ReadRtf(std::string(kHead) + "\\fs21\\b\\i\\cf2 x\\par\\pard\\qr y}");
  // Asserted, not expected, because the lines below index both paragraphs.
  ASSERT_EQ(document.Paragraphs.size(), 2u);
  const TRichTextStyle& style = document.Paragraphs[0].Runs.at(0).Style;
  EXPECT_EQ(style.FontName, "Arial");
  EXPECT_EQ(style.SizeHalfPoints, 21);
  // The model keeps red in the highest of the three bytes, the same order as in the HTML.
  EXPECT_EQ(style.Color, 0x0080FFu);
  EXPECT_TRUE(style.Bold && style.Italic && !style.Underline);
  // The last paragraph has no \par, yet its text is kept with its own alignment.
  EXPECT_EQ(document.Paragraphs[1].Alignment, TRichAlignment::kRight);
  EXPECT_EQ(document.Paragraphs[1].Runs.at(0).Text, "y");
  // An odd count of half-points must keep its fraction: 21 / 2 = 10.5.
  EXPECT_NE(RichDocumentToHtml(document).find("font-size:10.5pt"), std::string::npos);
}

TEST(RtfReader, StopsAtTheEndOfTheDocument) {
  // The clipboard's data ends with a zero byte, and text after the outer group is not read.
  const std::string rtf = std::string("{\\rtf1 a\\par}tail", 17) + std::string("\0{junk", 6);
  // The lengths given above are needed because a string built from a bare literal would end at the
  // zero byte, and the junk after it would never reach the reader.
  const TRichDocument document = ReadRtf(rtf);
  ASSERT_EQ(document.Paragraphs.size(), 1u);
  EXPECT_EQ(document.Paragraphs[0].Runs.at(0).Text, "a");
  // Here the zero byte comes inside the open group. It ends the reading all the same: b is kept, c
  // is dropped, and the missing brace does no harm.
  EXPECT_TRUE(ReadRtf(std::string("{\\rtf1 b\0c}", 11)).Paragraphs.at(0).Runs.at(0).Text == "b");
}

TEST(RtfReader, DamagedAndHostileInput) {
  // Input that does not begin as RTF gives an empty document; it is not taken as plain text.
  EXPECT_TRUE(ReadRtf("plain text, no rich text").Empty());
  EXPECT_TRUE(ReadRtf("").Empty());
  // Unclosed groups, a cut escape, a huge parameter and a font name that tries to end the
  // style attribute.
  const TRichDocument cut = ReadRtf("{\\rtf1{\\fonttbl{\\f0 x'\"><script>;}}\\f0\\fs99999999999 a\\'4");
  ASSERT_EQ(cut.Paragraphs.size(), 1u);
  // The parameter does not fit 32 bits. It must end at the upper bound of 3276 half-points and not
  // wrap to some small or negative size.
  EXPECT_EQ(cut.Paragraphs[0].Runs.at(0).Style.SizeHalfPoints, 3276);
  const std::string html = RichDocumentToHtml(cut);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("x'"), std::string::npos);
  // The name loses its quotes and angle brackets and is not escaped: x'"><script> becomes xscript,
  // which cannot close the style attribute it is written into.
  EXPECT_NE(html.find("font-family:'xscript'"), std::string::npos);
  // Nesting far deeper than the reader keeps: the text beyond the limit is dropped, the text
  // around it kept.
  std::string deep = "{\\rtf1 a";
  for (int i = 0; i < 5000; ++i) deep += "{";
  deep += "hidden";
  // Closing braces must be counted beyond the limit too. If they closed levels that were kept, the
  // outer group would end early and the b after them would be lost.
  for (int i = 0; i < 5000; ++i) deep += "}";
  deep += "b}";
  const TRichDocument nested = ReadRtf(deep);
  ASSERT_EQ(nested.Paragraphs.size(), 1u);
  // Both pieces have the same style, so they are expected in a single run.
  EXPECT_EQ(nested.Paragraphs[0].Runs.at(0).Text, "ab");
}

TEST(RtfReader, FuzzStepOnMutatedSeeds) {
  // The seeds reach different branches: the first has fonts, colours, escapes and alignment, the
  // second an ignored destination with a picture inside, two fallback characters, a negative size
  // and special symbols.
  const std::string seeds[] = {
      std::string(kHead) + "\\b\\cf1 caf\\'e9\\u8364?{\\i x}\\par\\qc y\\line z}",
      "{\\rtf1{\\*\\x{\\pict 00}}\\uc2\\u-1??\\fs-5 q\\tab\\~\\_}"};
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const std::string& seed : seeds) bytes.emplace_back(seed.begin(), seed.end());
  // The result is the index of the first mutation for which the step returns false, and -1 when
  // there is none.
  EXPECT_EQ(testing_support::FirstFailingMutation(bytes, 800, 20261214, testing::FuzzRtfReadOnce), -1);
}

}  // namespace
}  // namespace classlib
