/*
 * Scans import text one token at a time and raises errors at the current token's place. SetSource
 * must come first; each NextToken then moves token_start_ and scan_pos_, from which the token's
 * text, value and column are derived, so these describe a token only until the next call. The text
 * is held as a view, so its buffer must stay unchanged while tokens are read. Lines advance only
 * when the caller calls NextLine.
 */
#include "dbengine/core/transfer/import_parser.h"

#include <stdexcept>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/values/sql_string_functions.h"

namespace dbe {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';

// The zero matters for bounds too: At returns it past the end, which stops the scanning loops.
// Blanks do not end a value, so blanks inside or behind it are kept.
bool EndsValue(char c, char delimiter) {
  return c == '\0' || c == kCR || c == kLF || c == delimiter;
}

}  // namespace

void TImportParser::SetSource(std::string_view text, std::int32_t first_line) {
  // A zero byte ends the text, as it would a terminated buffer.
  const std::size_t zero = text.find('\0');
  text_ = zero == std::string_view::npos ? text : text.substr(0, zero);
  scan_pos_ = token_start_ = quoted_end_ = line_start_ = 0;
  quoted_ = false;
  token_type_ = kImportEnd;
  line_no_ = first_line;
}

int TImportParser::NextToken() {
  while (At(scan_pos_) == ' ') ++scan_pos_;
  token_start_ = scan_pos_;
  quoted_ = false;
  const char first = At(scan_pos_);
  if (first == '\'') {
    ScanQuoted(first, kImportSingleQuoted);
  } else if (first == '"') {
    ScanQuoted(first, kImportDoubleQuoted);
  } else if (EndsValue(first, Delimiter)) {
    // The unsigned cast keeps delimiters above 127 from becoming negative types. At the end the
    // position stays put, so further calls return kImportEnd again.
    token_type_ = static_cast<unsigned char>(first);
    if (first != '\0') ++scan_pos_;
  } else {
    while (!EndsValue(At(scan_pos_), Delimiter)) ++scan_pos_;
    token_type_ = kImportValue;
  }
  return token_type_;
}

// For 'it''s' at offset 0, the quote at 3 is followed by another and both are passed over; the one
// at 6 stands alone and closes the value, leaving scan_pos_ at 7.
void TImportParser::ScanQuoted(char quote, int type) {
  token_type_ = type;
  quoted_ = true;
  std::size_t pos = scan_pos_ + 1;
  for (;;) {
    const char c = At(pos);
    if (c == '\0' || c == kCR || c == kLF) {
      // The message shows the value up to the character before the line end.
      scan_pos_ = quoted_end_ = pos - 1;
      ErrorExpected(quote);
    }
    if (c == quote) {
      if (At(pos + 1) != quote) break;
      ++pos;  // a doubled quote belongs to the value
    }
    ++pos;
  }
  scan_pos_ = quoted_end_ = pos + 1;
}

// Call it after the line feed token has been taken, so that scan_pos_ is the new line's first
// character and gets column 1.
void TImportParser::NextLine() {
  ++line_no_;
  line_start_ = scan_pos_;
}

std::string TImportParser::TokenText() const {
  return std::string(text_.substr(token_start_, scan_pos_ - token_start_));
}

std::string TImportParser::GetTokenString() const {
  // A delimiter whose code is a quoted type's is no quoted value.
  if (quoted_) {
    // Skips the opening quote and leaves out both quotes from the length: 'it''s' spans 7
    // characters, so 5 are taken from offset 1, and undoubling makes them it's.
    const std::string_view inner = text_.substr(token_start_ + 1, quoted_end_ - token_start_ - 2);
    return RemoveDoubledQuotes(token_type_ == kImportSingleQuoted ? '\'' : '"', inner);
  }
  return RemoveDoubledQuotes('\0', text_.substr(token_start_, scan_pos_ - token_start_));
}

void TImportParser::ErrorExpected(char c) const {
  // A token that starts at a line end or the text's end has nothing printable to quote, so the
  // message only says what is missing.
  const char first = At(token_start_);
  const std::string what(1, c);
  if (first == '\0' || first == kCR || first == kLF) Raise("Missing " + what + " in " + SourceName);
  Raise("Expected " + what + " but instead found " + TokenText() + " in " + SourceName);
}

void TImportParser::ErrorInvalid() const {
  Raise("Invalid expression " + TokenText() + " found " + " in " + SourceName);
}

void TImportParser::Error(const std::string& message) const { Raise(message + " in " + SourceName); }

void TImportParser::Raise(const std::string& message) const {
  // The engine is looked up only when an error is raised, so parsing valid text needs none.
  TEngineInstance* instance = GetEngineInstance();
  if (instance == nullptr) throw std::logic_error("import text parsed without an engine");
  instance->DataEngine().RaiseError(ErrorCode, {.DatabaseName = DatabaseName,
                                                .TableName = TableName,
                                                .Message = message,
                                                .Line = line_no_,
                                                .Column = TokenColumn()});
}

}  // namespace dbe
