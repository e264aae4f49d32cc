// TImportParser: splits delimited import text into tokens (quoted and unquoted values,
// delimiters, line ends) and raises the owner's engine error with the line and column of the
// current token. The import that owns it hands it one buffer of text at a time and gives the
// tokens their meaning. The text stays the owner's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbengine/core/base/error_codes.h"

namespace dbe {

class TDataCursor;

// Token types: a delimiter is its own character code.
inline constexpr int kImportEnd = 0;
inline constexpr int kImportValue = 1;
inline constexpr int kImportSingleQuoted = 3;
inline constexpr int kImportDoubleQuoted = 4;
inline constexpr int kImportLineFeed = 10;
inline constexpr int kImportCarriageReturn = 13;

class TImportParser {
 public:
  explicit TImportParser(const TDataCursor* owner) : Owner(owner) {}

  const TDataCursor* Owner;  // not owned
  char Delimiter = ',';
  TErrorCode ErrorCode = 0;
  std::string DatabaseName;
  std::string TableName;
  std::string SourceName;  // the words after " in " in messages

  // The text ends at its end or at its first zero byte. first_line numbers the text's first
  // line: a file read in chunks keeps counting, so messages name the file's real line.
  void SetSource(std::string_view text, std::int32_t first_line = 1);
  // Skips blanks (32 only) and scans the next token; its type.
  int NextToken();
  // The owner took a line end: the line number moves on and the line starts here.
  void NextLine();

  bool TokenIs(int type) const { return token_type_ == type; }
  int TokenType() const { return token_type_; }
  std::string TokenText() const;
  // A quoted value without its quotes and with that quote undoubled; any other token with
  // doubled quotes of both kinds made single.
  std::string GetTokenString() const;
  std::int32_t TokenColumn() const {
    return static_cast<std::int32_t>(token_start_) - static_cast<std::int32_t>(line_start_) + 1;
  }
  std::int32_t LineNo() const { return line_no_; }
  // Offset of the next character in the text.
  std::size_t ScanPos() const { return scan_pos_; }
  // Offset of the current token's first character.
  std::size_t TokenStart() const { return token_start_; }
  // The text being tokenised, and the offset of its current line's first character.
  std::string_view TextStart() const { return text_; }
  std::size_t LineStart() const { return line_start_; }

  // "Missing c in <source>" when the token starts at the end, a CR or an LF; else
  // "Expected c but instead found <token text> in <source>".
  [[noreturn]] void ErrorExpected(char c) const;
  // "Invalid expression <token text> found  in <source>".
  [[noreturn]] void ErrorInvalid() const;
  // message + " in " + <source>.
  [[noreturn]] void Error(const std::string& message) const;

 private:
  char At(std::size_t pos) const { return pos < text_.size() ? text_[pos] : '\0'; }
  void ScanQuoted(char quote, int type);
  [[noreturn]] void Raise(const std::string& message) const;

  std::string_view text_;
  std::size_t scan_pos_ = 0;
  std::size_t token_start_ = 0;
  std::size_t quoted_end_ = 0;
  std::size_t line_start_ = 0;
  int token_type_ = kImportEnd;
  bool quoted_ = false;  // the current token is a complete quoted value
  std::int32_t line_no_ = 0;
};

}  // namespace dbe
