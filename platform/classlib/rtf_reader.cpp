/*
 * Turns RTF bytes into paragraphs of styled runs in one forward pass. Step hands each brace,
 * control word or plain byte to its handler, and a stack holds the state of the open groups, so a
 * formatting change lasts until its group closes. Font and colour tables are gathered on the way;
 * AddText looks indexes up in what has been read so far, so a table must come before the text that
 * uses it. Text waits as UTF-16 units and becomes UTF-8 when its run or paragraph ends.
 */
#include "platform/classlib/rtf_reader.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/os/code_page.h"

namespace classlib {
namespace {

// Deeper groups are read as text-less: a hostile nesting cannot grow the state stack.
constexpr std::size_t kMaxGroupDepth = 256;
// Numeric parameters are clamped to what a 32-bit control word can carry.
constexpr std::int64_t kMaxParameter = 0x7FFFFFFF;
constexpr std::int32_t kMaxHalfPoints = 3276;

// Where a group's plain characters go: into the shown text, nowhere, or into one of the two
// tables.
enum class Destination { kText, kSkip, kFontTable, kColorTable };

// What a closing brace undoes. OpenGroup copies the enclosing state, so a nested group starts with
// its parent's formatting and destination, and a group inside a skipped one starts out skipped
// too.
struct GroupState {
  Destination destination = Destination::kText;
  std::int32_t font = -1;  // index into the font table; -1: the default font
  TRichTextStyle style;    // FontName is resolved when text is added
  std::int32_t color = 0;  // index into the colour table; 0: auto
  TRichAlignment alignment = TRichAlignment::kLeft;
  std::int32_t unicode_skip = 1;  // fallback characters after \uN
};

// Destinations whose text is not shown.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "stylesheet", "info",      "pict",      "object",   "header",     "headerl",
      "headerr",    "headerf",   "footer",    "footerl",  "footerr",    "footerf",
      "footnote",   "fldinst",   "themedata", "listtable", "listoverridetable",
      "rsidtbl",    "generator", "latentstyles", "datastore", "colorschememapping",
      "xmlnstbl",   "mmathPr",   "nonshppict", "bkmkstart", "bkmkend", "annotation",
      "atnid",      "atnauthor", "xe",        "tc",       "revtbl",     "filetbl"};
  for (const std::string_view name : kSkipped) {
    if (word == name) return true;
  }
  return false;
}

// Good for one run: Run moves the document out. rtf_ is a view, so the bytes must live until Run
// returns.
class RtfParser {
 public:
  explicit RtfParser(std::string_view rtf) : rtf_(rtf) {}

  TRichDocument Run() {
    if (rtf_.substr(0, 5) != "{\\rtf") return {};
    while (pos_ < rtf_.size() && !done_) Step();
    // Flushes the last units and adds an unfinished paragraph; false keeps an empty one from being
    // added after a final \par.
    EndParagraph(false);
    return std::move(document_);
  }

 private:
  GroupState& State() { return stack_.back(); }

  void Step() {
    const char c = rtf_[pos_];
    if (c == '\0') {
      done_ = true;
    } else if (c == '{') {
      ++pos_;
      OpenGroup();
    } else if (c == '}') {
      ++pos_;
      CloseGroup();
    } else if (c == '\\') {
      ++pos_;
      ControlWord();
    } else if (c == '\r' || c == '\n') {
      // A raw line break is no text in RTF, unlike one after a backslash, which ends the
      // paragraph.
      ++pos_;
    } else {
      ++pos_;
      PlainChar(static_cast<unsigned char>(c));
    }
  }

  void OpenGroup() {
    if (stack_.size() >= kMaxGroupDepth) {
      // Past the limit groups are only counted, so that closing braces still match: of 300 nested
      // groups 256 are on the stack and 44 in the count, and the first 44 closes bring it back to
      // 0.
      ++overflow_depth_;
      return;
    }
    stack_.push_back(stack_.empty() ? GroupState{} : State());
    group_start_ = true;
  }

  void CloseGroup() {
    if (overflow_depth_ > 0) {
      --overflow_depth_;
      return;
    }
    if (stack_.empty()) return;
    // A font entry may end at its brace without a semicolon, so the name is stored before the
    // state is popped.
    if (State().destination == Destination::kFontTable) CommitFontName();
    stack_.pop_back();
    if (stack_.empty()) done_ = true;  // the end of the outermost group
  }

  void ControlWord() {
    // Taken and cleared at once: a later control word in the group can no longer make it a skipped
    // destination.
    const bool at_group_start = group_start_;
    group_start_ = false;
    if (pos_ >= rtf_.size()) return;
    const char c = rtf_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(c, at_group_start);
      return;
    }
    // A word has at most 32 letters; further letters are read on as plain characters.
    const std::size_t start = pos_;
    while (pos_ < rtf_.size() && IsLetter(rtf_[pos_]) && pos_ - start < 32) ++pos_;
    const std::string_view word = rtf_.substr(start, pos_ - start);
    bool has_parameter = false;
    bool negative = false;
    std::int64_t parameter = 0;
    if (pos_ < rtf_.size() && rtf_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < rtf_.size() && rtf_[pos_] >= '0' && rtf_[pos_] <= '9') {
      has_parameter = true;
      // Digits past the limit are consumed but no longer added. The sum peaks near 21 billion,
      // well within 64 bits, and after the clamp both it and its negation fit 32 bits.
      if (parameter <= kMaxParameter) parameter = parameter * 10 + (rtf_[pos_] - '0');
      ++pos_;
    }
    if (parameter > kMaxParameter) parameter = kMaxParameter;
    if (negative) parameter = -parameter;
    if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    // Tested only after the word is consumed, so that in a group past the depth limit its letters
    // and digits are not read again as characters.
    if (stack_.empty() || overflow_depth_ > 0) return;
    Apply(word, has_parameter, static_cast<std::int32_t>(parameter), at_group_start);
  }

  void ControlSymbol(char c, bool at_group_start) {
    if (stack_.empty() || overflow_depth_ > 0) return;
    switch (c) {
      case '*':
        if (at_group_start) State().destination = Destination::kSkip;
        break;
      case '\'': {
        const int high = pos_ < rtf_.size() ? HexValue(rtf_[pos_]) : -1;
        const int low = pos_ + 1 < rtf_.size() ? HexValue(rtf_[pos_ + 1]) : -1;
        // Without two hex digits pos_ stays put and what follows is read normally. With them, \'e9
        // gives 14 * 16 + 9 = 233.
        if (high < 0 || low < 0) break;
        pos_ += 2;
        PlainChar(static_cast<unsigned char>(high * 16 + low));
        break;
      }
      case '\\': case '{': case '}': PlainChar(static_cast<unsigned char>(c)); break;
      case '~': AddText(u"\u00A0"); break;
      case '_': AddText(u"\u2011"); break;
      case '-': break;  // an optional hyphen shows nothing unless the line breaks there
      case '\r': case '\n': EndParagraph(true); break;
      case '\t': AddText(u"\t"); break;
      default: break;
    }
  }

  void Apply(std::string_view word, bool has_parameter, std::int32_t value, bool at_group_start) {
    GroupState& state = State();
    // For the switches: \b and \b1 turn bold on, \b0 turns it off.
    const bool on = !has_parameter || value != 0;
    if (at_group_start && IsSkippedDestination(word)) {
      state.destination = Destination::kSkip;
    } else if (word == "fonttbl") {
      state.destination = Destination::kFontTable;
    } else if (word == "colortbl") {
      state.destination = Destination::kColorTable;
      pending_color_ = {};
    } else if (word == "deff") {
      default_font_ = value;
    } else if (word == "f") {
      if (state.destination == Destination::kFontTable) {
        // Inside the font table \fN opens entry N; elsewhere it selects font N for the text.
        table_font_ = value;
        font_name_.clear();
      } else {
        state.font = value;
      }
    } else if (word == "red" || word == "green" || word == "blue") {
      const std::uint32_t part = static_cast<std::uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
      const int shift = word == "red" ? 16 : word == "green" ? 8 : 0;
      // Replaces one component's 8 bits and leaves the others, starting from 0:
      // \red255\green128\blue0 builds 0xFF0000, then 0xFF8000, which the zero blue leaves as it
      // is.
      pending_color_ = (pending_color_.value_or(0) & ~(0xFFu << shift)) | (part << shift);
    } else if (word == "fs") {
      // A missing, zero or negative size becomes 24 half-points, that is 12 points.
      state.style.SizeHalfPoints = value <= 0 ? 24 : value > kMaxHalfPoints ? kMaxHalfPoints : value;
    } else if (word == "b") {
      state.style.Bold = on;
    } else if (word == "i") {
      state.style.Italic = on;
    } else if (word == "ul") {
      state.style.Underline = on;
    } else if (word == "ulnone") {
      state.style.Underline = false;
    } else if (word == "cf") {
      state.color = value;
    } else if (word == "plain") {
      // Resets the character formatting alone; the alignment is left for \pard.
      state.style = TRichTextStyle{};
      state.font = -1;
      state.color = 0;
    } else if (word == "pard") {
      state.alignment = TRichAlignment::kLeft;
    } else if (word == "ql") {
      state.alignment = TRichAlignment::kLeft;
    } else if (word == "qc") {
      state.alignment = TRichAlignment::kCenter;
    } else if (word == "qr") {
      state.alignment = TRichAlignment::kRight;
    } else if (word == "qj") {
      state.alignment = TRichAlignment::kJustify;
    } else if (word == "par") {
      EndParagraph(true);
    } else if (word == "line") {
      AddText(u"\n");
    } else if (word == "tab") {
      AddText(u"\t");
    } else if (word == "uc") {
      state.unicode_skip = value < 0 ? 0 : value > 16 ? 16 : value;
    } else if (word == "u") {
      const auto unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
      AddText(std::u16string(1, unit));
      // Set after AddText, which would otherwise take this character for its own fallback and drop
      // it.
      skip_chars_ = state.unicode_skip;
    } else if (word == "emdash") {
      AddText(u"\u2014");
    } else if (word == "endash") {
      AddText(u"\u2013");
    } else if (word == "bullet") {
      AddText(u"\u2022");
    } else if (word == "lquote") {
      AddText(u"\u2018");
    } else if (word == "rquote") {
      AddText(u"\u2019");
    } else if (word == "ldblquote") {
      AddText(u"\u201C");
    } else if (word == "rdblquote") {
      AddText(u"\u201D");
    }
  }

  void PlainChar(unsigned char byte) {
    if (stack_.empty() || overflow_depth_ > 0) return;
    GroupState& state = State();
    if (state.destination == Destination::kFontTable) {
      if (byte == ';') {
        CommitFontName();
      } else {
        font_name_ += static_cast<char>(byte);
      }
      return;
    }
    if (state.destination == Destination::kColorTable) {
      if (byte == ';') {
        // Even an empty entry is stored, to keep the indexes in step: after {\colortbl;\red255;}
        // entry 0 has no colour and \cf1 finds 0xFF0000.
        colors_.push_back(pending_color_);
        pending_color_ = {};
      }
      return;
    }
    AddText(std::u16string(1, static_cast<char16_t>(os::Cp1252ToCodePoint(byte))));
  }

  void CommitFontName() {
    // Runs at the semicolon and again at the closing brace; the cleared name and index make the
    // second call store nothing.
    if (table_font_ >= 0 && !font_name_.empty()) fonts_[table_font_] = font_name_;
    font_name_.clear();
    table_font_ = -1;
  }

  void AddText(std::u16string_view text) {
    if (stack_.empty() || State().destination != Destination::kText) return;
    // Each call uses up one fallback whatever its length, so callers pass one character at a time.
    if (skip_chars_ > 0) {
      --skip_chars_;
      return;
    }
    TRichTextStyle style = State().style;
    // A font number that is not in the table leaves FontName at its default.
    const auto font = fonts_.find(State().font >= 0 ? State().font : default_font_);
    if (font != fonts_.end()) style.FontName = os::Cp1252ToUtf8(Trimmed(font->second));
    const std::int32_t color = State().color;
    // Index 0, a negative one or one past the table leaves the default colour.
    if (color > 0 && static_cast<std::size_t>(color) < colors_.size()) style.Color = colors_[static_cast<std::size_t>(color)];
    paragraph_.Alignment = State().alignment;
    if (paragraph_.Runs.empty() || !(paragraph_.Runs.back().Style == style)) {
      // The waiting units belong to the previous run, and FlushUnits writes to the last run, so it
      // must go before the push.
      FlushUnits();
      paragraph_.Runs.push_back(TRichRun{style, {}});
    }
    units_ += text;
  }

  void EndParagraph(bool explicit_end) {
    FlushUnits();
    // The alignment in force at the paragraph's end replaces the one noted by AddText; once the
    // outermost group has closed, the noted one stands.
    if (!stack_.empty()) paragraph_.Alignment = State().alignment;
    // An explicit end keeps even a paragraph without text, as a blank line.
    if (explicit_end || !paragraph_.Runs.empty()) document_.Paragraphs.push_back(std::move(paragraph_));
    paragraph_ = TRichParagraph{};
  }

  // The pending UTF-16 units into the last run, as UTF-8 (surrogate pairs joined; a lone
  // surrogate becomes U+FFFD).
  void FlushUnits() {
    if (units_.empty() || paragraph_.Runs.empty()) {
      units_.clear();
      return;
    }
    std::string& out = paragraph_.Runs.back().Text;
    for (std::size_t i = 0; i < units_.size(); ++i) {
      char32_t code = units_[i];
      if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units_.size() && units_[i + 1] >= 0xDC00 &&
          units_[i + 1] <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (units_[i + 1] - 0xDC00);
        ++i;
      } else if (code >= 0xD800 && code <= 0xDFFF) {
        code = 0xFFFD;
      }
      AppendUtf8(out, code);
    }
    units_.clear();
  }

  // Uses one to four bytes, with six bits in each byte after the first: 0x2014 becomes E2 80 94.
  // FlushUnits has already replaced lone surrogates.
  static void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  static std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A name of spaces alone ends here, so the search for the last other character below must
    // succeed.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string_view rtf_;
  std::size_t pos_ = 0;
  bool done_ = false;
  bool group_start_ = false;
  std::size_t overflow_depth_ = 0;
  std::vector<GroupState> stack_;
  std::map<std::int32_t, std::string> fonts_;
  std::int32_t default_font_ = 0;
  std::int32_t table_font_ = -1;
  std::string font_name_;
  std::vector<std::optional<std::uint32_t>> colors_;
  // Empty until a component is read; an entry stored empty means the automatic colour.
  std::optional<std::uint32_t> pending_color_;
  std::int32_t skip_chars_ = 0;
  std::u16string units_;
  TRichParagraph paragraph_;
  TRichDocument document_;
};

}  // namespace

TRichDocument ReadRtf(std::string_view rtf) { return RtfParser(rtf).Run(); }

}  // namespace classlib
