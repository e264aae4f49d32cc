// The scanning half of TExpressionParser: text, tokens, positions, marks and syntax errors.
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

#include "dbengine/core/base/char_classes.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/sql/expression_parser.h"

namespace dbe {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// Makes doubled quotes single: only the given quote character, or both kinds for any other.
std::string UndoubleQuotes(std::string_view text, char quote) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Any other quote argument, such as the blank that TokenString passes for names, undoubles
    // both kinds. A run of four equal quotes gives two, as each one kept swallows its neighbour.
    const bool undoubles = quote == '\'' || quote == '"' ? c == quote : c == '\'' || c == '"';
    result.push_back(c);
    if (undoubles && i + 1 < text.size() && text[i + 1] == c) ++i;
  }
  return result;
}

std::string_view SliceView(const std::string& text, std::int32_t from, std::int32_t to) {
  // A negative start, an empty or reversed range and a start past the end give an empty view, and
  // an end that is too large is cut back, so callers can pass positions unchecked. The view refers
  // to text and is valid until that changes.
  if (from < 0 || to <= from) return {};
  const auto size = static_cast<std::int32_t>(text.size());
  if (from >= size) return {};
  if (to > size) to = size;
  return std::string_view(text).substr(static_cast<std::size_t>(from),
                                       static_cast<std::size_t>(to - from));
}

std::string Slice(const std::string& text, std::int32_t from, std::int32_t to) {
  return std::string(SliceView(text, from, to));
}

}  // namespace

TExpressionParser::TExpressionParser(TExpressionParserOwner* owner) : Owner(owner) {}

void TExpressionParser::Clear() {
  // The mark set by MarkStart and both column bases are left alone here; SetExpression sets them
  // itself after this call.
  text_.clear();
  scan_pos_ = 0;
  token_start_ = 0;
  token_type_ = kTokenEnd;
  quoted_end_ = 0;
  statement_mark_ = kNoPosition;
  item_mark_ = kNoPosition;
  prev_token_end_ = kNoPosition;
  line_start_ = 0;
  line_no_ = 1;
  nesting_depth_ = 0;
  copied_nodes_ = 0;
}

void TExpressionParser::SetExpression(std::string_view text, std::int32_t line,
                                      std::int32_t column) {
  // Has to come first, as it resets line_no_ to 1 and would undo the starting line set below.
  Clear();
  // The text is read as zero-terminated: it ends at its first zero byte.
  text_ = std::string(text.substr(0, text.find('\0')));
  mark_ = kNoPosition;
  mark_line_start_ = kNoPosition;
  line_no_ = line;
  mark_line_ = line;
  // The given column applies to the first line; SkipLineEnd puts the base back to 1 for the lines
  // after it.
  column_base_ = column;
  mark_column_base_ = column;
}

char TExpressionParser::At(std::int32_t pos) const {
  // Positions outside the text read as '\0', so the scanner can look a character back or ahead
  // without bounds checks and treats '\0' as the end.
  if (pos < 0 || pos >= TextSize()) return '\0';
  return text_[static_cast<std::size_t>(pos)];
}

// Steps over one line end at pos (CR, LF or CR LF) and counts it; false when none is there.
bool TExpressionParser::SkipLineEnd(std::int32_t& pos) {
  const char c = At(pos);
  if (c != kCR && c != kLF) return false;
  ++pos;
  if (c == kCR && At(pos) == kLF) ++pos;
  ++line_no_;
  line_start_ = pos;
  column_base_ = 1;
  return true;
}

void TExpressionParser::SkipBlanksAndComments() {
  std::int32_t pos = scan_pos_;
  for (;;) {
    const char c = At(pos);
    const auto code = static_cast<unsigned char>(c);
    // Tested before the blanks, because CR and LF also lie in 1 to 32 and would otherwise be
    // skipped without being counted.
    if (SkipLineEnd(pos)) continue;
    if (code >= 1 && code <= 32) {
      ++pos;
    } else if (c == '-' && At(pos + 1) == '-') {
      // The line end stays for the next round, which counts it.
      while (At(pos) != '\0' && At(pos) != kCR && At(pos) != kLF) ++pos;
    } else if (c == '/' && At(pos + 1) == '*') {
      // Kept now, because SkipLineEnd changes line_no_ and line_start_ inside the comment. With
      // line_start_ 0 and a base of 1, a comment opening at offset 4 is reported at column 5.
      const std::int32_t open_line = line_no_;
      const std::int32_t open_column = pos - line_start_ + column_base_;
      pos += 2;
      while (!(At(pos) == '*' && At(pos + 1) == '/')) {
        if (At(pos) == '\0') {
          // The current token has not moved, so the text reported runs from it to the end of
          // the text; the position reported is the comment's opening.
          scan_pos_ = pos;
          const std::string message =
              At(token_start_) == '\0' || At(token_start_) == kCR || At(token_start_) == kLF
                  ? "Missing / in " + SourceName
                  : "Expected / but instead found " + CurrentTokenText() + " in " + SourceName;
          RaiseParseError(message, open_line, open_column);
        }
        if (!SkipLineEnd(pos)) ++pos;
      }
      pos += 2;
    } else {
      break;
    }
  }
  scan_pos_ = pos;
}

void TExpressionParser::ScanQuoted(char close, int type) {
  // Only quotes double; a bracket ends at the first "]".
  const bool doubles = close != ']';
  std::int32_t pos = scan_pos_ + 1;
  for (;;) {
    const char c = At(pos);
    if (c == '\0' || c == kCR || c == kLF) {
      // The reported text stops one character before the line end or the end of the text.
      scan_pos_ = pos - 1;
      quoted_end_ = pos - 1;
      ErrorExpectedChar(close);
    }
    ++pos;
    if (c == close) {
      // In 'it''s' the quote after t is followed by another, so the pair is stepped over and the
      // scan goes on to the last quote. The token keeps the pair; TokenString makes it single.
      if (doubles && At(pos) == close) {
        ++pos;
        continue;
      }
      break;
    }
  }
  scan_pos_ = pos;
  quoted_end_ = pos;
  token_type_ = type;
}

// Digits, then digits, "." and exponent letters; a sign belongs to the number only right after
// an exponent letter.
void TExpressionParser::ScanNumber() {
  std::int32_t pos = scan_pos_;
  int type = kTokenInteger;
  if (At(pos) == '.') {
    ++pos;
    type = kTokenNumber;
  }
  while (IsDigitChar(At(pos))) ++pos;
  for (;;) {
    const char c = At(pos);
    // 1E+5 is one token, since the sign follows E; 1+5 ends after the 1, which stays an integer
    // token.
    if (c == '+' || c == '-') {
      const char before = At(pos - 1);
      if (before != 'E' && before != 'e') break;
    } else if (c == '.') {
      // A number that began with "." ends at a second ".".
      if (At(scan_pos_) == '.') break;
    } else if (!IsDigitChar(c) && c != 'E' && c != 'e') {
      break;
    }
    ++pos;
    // Reached for a character after the leading digits, so 12 stays kTokenInteger while 12. and
    // 12E3 become kTokenNumber.
    type = kTokenNumber;
  }
  scan_pos_ = pos;
  token_type_ = type;
}

int TExpressionParser::NextToken() {
  // Taken before blanks are skipped, so StatementText and ItemText end right after the previous
  // token, without the blanks and comments that follow it.
  prev_token_end_ = scan_pos_;
  SkipBlanksAndComments();
  token_start_ = scan_pos_;
  const char c = At(scan_pos_);
  if (c == '\0') {
    token_type_ = kTokenEnd;
  } else if (IsIdentifierStartChar(c)) {
    std::int32_t pos = scan_pos_ + 1;
    while (IsIdentifierChar(At(pos)) || IsIdentifierSymbolChar(At(pos))) ++pos;
    scan_pos_ = pos;
    token_type_ = kTokenIdentifier;
  } else if (c == '#') {
    std::int32_t pos = scan_pos_ + 1;
    while (IsDigitChar(At(pos))) ++pos;
    scan_pos_ = pos;
    token_type_ = kTokenCharCode;
  } else if (c == '\'') {
    ScanQuoted('\'', kTokenString);
  } else if (c == '"') {
    ScanQuoted('"', kTokenQuotedName);
  } else if (c == '[') {
    ScanQuoted(']', kTokenBracketName);
  } else if (IsDigitChar(c) || (c == '.' && IsDigitChar(At(scan_pos_ + 1)))) {
    ScanNumber();
  } else {
    ++scan_pos_;
    // The type of a single-character token is its own code. The unsigned cast keeps bytes from 128
    // up positive, and SkipChar and ExpectChar cast the same way.
    token_type_ = static_cast<unsigned char>(c);
  }
  return token_type_;
}

bool TExpressionParser::NextTokenIs(int type) {
  // Looking ahead moves the line count and line start as well as the positions; unless they are
  // restored, a line end passed here would be counted twice and later errors misplaced. The mark
  // is not saved, as NextToken does not change it.
  const auto saved = std::tuple(scan_pos_, token_start_, token_type_, quoted_end_,
                                prev_token_end_, line_no_, line_start_, column_base_);
  bool matches = false;
  try {
    matches = NextToken() == type;
  } catch (const std::exception&) {
    // An unclosed comment or quote ahead is reported when the parser gets there.
  }
  // Placed after the catch, so the state comes back when the scan fails too; matches is then still
  // false.
  std::tie(scan_pos_, token_start_, token_type_, quoted_end_, prev_token_end_, line_no_,
           line_start_, column_base_) = saved;
  return matches;
}

std::string TExpressionParser::CurrentTokenText() const {
  return Slice(text_, token_start_, scan_pos_);
}

std::string TExpressionParser::TokenString() const {
  switch (token_type_) {
    case kTokenBracketName:
    case kTokenString:
    case kTokenQuotedName: {
      // quoted_end_ lies just past the closing quote. For 'ab' at offset 0 it is 4, and the slice
      // from 1 to 3 is ab.
      const std::string inner = Slice(text_, token_start_ + 1, quoted_end_ - 1);
      return UndoubleQuotes(inner, token_type_ == kTokenString ? '\'' : ' ');
    }
    default:
      return CurrentTokenText();
  }
}

bool TExpressionParser::IsIdentifierToken() const {
  return token_type_ == kTokenIdentifier || token_type_ == kTokenBracketName ||
         token_type_ == kTokenQuotedName;
}

bool TExpressionParser::IsKeyword(std::string_view word) const {
  // A name in brackets or double quotes is no keyword, so [Select] can serve as a name.
  if (token_type_ != kTokenIdentifier) return false;
  // Upper-casing keeps the length: a token of another length is no match, and is not copied.
  const std::string_view text = SliceView(text_, token_start_, scan_pos_);
  if (text.size() != word.size()) return false;
  std::string token(text);
  std::string wanted(word);
  UpperCaseLocale(0, token);
  UpperCaseLocale(0, wanted);
  return token == wanted;
}

void TExpressionParser::ExpectChar(char c) {
  if (token_type_ != static_cast<unsigned char>(c)) ErrorExpectedChar(c);
}

void TExpressionParser::ExpectKeyword(std::string_view word) {
  if (!IsKeyword(word)) ErrorExpected(word, false);
}

bool TExpressionParser::SkipChar(char c) {
  // Without a match the token stays current, so a caller can try several characters in turn.
  if (token_type_ != static_cast<unsigned char>(c)) return false;
  NextToken();
  return true;
}

void TExpressionParser::ExpectAndSkip(char c) {
  ExpectChar(c);
  NextToken();
}

void TExpressionParser::MarkStart() {
  // The line data is copied along with the offset, since the scanner may be on a later line when
  // the mark is used.
  mark_ = token_start_;
  mark_line_ = line_no_;
  mark_line_start_ = line_start_;
  mark_column_base_ = column_base_;
}

// Runs through the current token, while StatementText stops before it. For a + b marked at a, with
// + as the current token, this gives "a +", and a statement started there gives "a".
std::string TExpressionParser::MarkedText() const { return Slice(text_, mark_, scan_pos_); }

std::string TExpressionParser::StatementText() const {
  return Slice(text_, statement_mark_, prev_token_end_);
}

std::string TExpressionParser::ItemText() const {
  std::string text = Slice(text_, item_mark_, prev_token_end_);
  std::erase_if(text, [](char c) { return c == kCR || c == kLF; });
  return text;
}

std::unique_ptr<TExpToken> TExpressionParser::NewToken() const {
  // Text and position come from the last MarkStart, which has to be called first; MakeToken sets
  // neither.
  auto node = std::make_unique<TExpToken>();
  node->Text = MarkedText();
  node->Line = mark_line_;
  node->Column = MarkColumn();
  node->OwnerQuery = Query;
  return node;
}

std::unique_ptr<TExpToken> TExpressionParser::MakeToken() const {
  auto node = std::make_unique<TExpToken>();
  node->OwnerQuery = Query;
  return node;
}

// Callers count on this not returning: ErrorExpectedChar and ErrorExpected would go on to a second
// message, and ScanQuoted and the comment loop would run on past the end of the text.
void TExpressionParser::RaiseParseError(const std::string& message, std::int32_t line,
                                        std::int32_t column) {
  TEngineInstance* instance = GetEngineInstance();
  if (instance == nullptr) throw std::logic_error("expression parsed without an engine");
  instance->DataEngine().RaiseError(ErrorCode, {.DatabaseName = DatabaseName,
                                                .TableName = TableName,
                                                .Message = message,
                                                .Line = line,
                                                .Column = column});
}

void TExpressionParser::ErrorExpectedChar(char c) {
  const char first = At(token_start_);
  const std::string what(1, c);
  // Judged by the character and not by token_type_, because ScanQuoted calls this before it sets
  // the type of the token being scanned.
  if (first == '\0' || first == kCR || first == kLF) {
    RaiseParseError("Missing " + what + " in " + SourceName, line_no_, TokenColumn());
  }
  RaiseParseError(
      "Expected " + what + " but instead found " + CurrentTokenText() + " in " + SourceName,
      line_no_, TokenColumn());
}

void TExpressionParser::ErrorExpected(std::string_view what, bool use_mark) {
  // Text, line and column have to come from the same place, either the marked stretch or the
  // current token.
  const std::string found = use_mark ? MarkedText() : CurrentTokenText();
  const std::int32_t line = use_mark ? mark_line_ : line_no_;
  const std::int32_t column = use_mark ? MarkColumn() : TokenColumn();
  if (token_type_ == kTokenEnd) {
    RaiseParseError("Missing " + std::string(what) + " in " + SourceName, line, column);
  }
  RaiseParseError("Expected " + std::string(what) + " but instead found " + found + " in " +
                      SourceName,
                  line, column);
}

void TExpressionParser::ErrorInvalid(bool use_mark) {
  const std::string found = use_mark ? MarkedText() : CurrentTokenText();
  const std::int32_t line = use_mark ? mark_line_ : line_no_;
  const std::int32_t column = use_mark ? MarkColumn() : TokenColumn();
  // Both blanks around the gap are the message's own.
  RaiseParseError("Invalid expression " + found + " found " + " in " + SourceName, line, column);
}

}  // namespace dbe
