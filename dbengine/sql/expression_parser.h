// TExpressionParser: turns filter and SQL expression text into TExpToken trees. Its scanning
// half (tokens, positions, marks and the three syntax errors) also serves the SQL statement
// parser; its grammar half builds the trees. One owner (a table cursor or a prepared statement)
// uses it from one thread at a time. The parser keeps its own copy of the text; positions are
// byte offsets into that copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/sql/exp_token.h"

namespace dbe {

class TExpressionParser;

// What the parser asks of its owner beyond the settings it is given. A cursor's filter needs
// none of it; a prepared statement collects parameter markers and parses nested SELECTs.
class TExpressionParserOwner {
 public:
  virtual ~TExpressionParserOwner() = default;

  // The custom SQL function of that name (any letter case), or null; by default the engine's.
  virtual const TCustomFunctionInfo* FindFunctionName(std::string_view name) const;
  // A "?" marker was parsed; the tree owns the node, the statement fills its value later.
  virtual void AddParameter(TExpToken& marker);
  // Creates a query for a nested SELECT under the parser's current query, which owns it; null
  // when the owner parses no statements.
  virtual void* CreateNestedQuery(void* parent_query);
  // Parses a SELECT statement from the parser's current token on (the parser's Query is the
  // nested query meanwhile) and returns the statement's text.
  virtual std::string ParseNestedSelect(TExpressionParser& parser);
};

// Permission flags of the grammar entry points: which constructs a caller accepts.
using TParseFlags = std::uint8_t;
inline constexpr TParseFlags kAllowAggregates = 1;
inline constexpr TParseFlags kAllowStar = 2;
inline constexpr TParseFlags kAllowPredicates = 4;  // LIKE, BETWEEN, IN, IS [NOT] NULL
inline constexpr TParseFlags kAllowParameters = 8;
inline constexpr TParseFlags kAllowSubQueries = 16;
inline constexpr TParseFlags kAllowQualifiedNames = 32;

// The flags without kAllowStar: "*" is allowed only where the caller says so.
constexpr TParseFlags WithoutStar(TParseFlags flags) {
  return static_cast<TParseFlags>(flags & ~kAllowStar);
}

// Token types of NextToken; any other value is the code of a one-character token.
inline constexpr int kTokenEnd = 0;
inline constexpr int kTokenIdentifier = 1;
inline constexpr int kTokenBracketName = 2;
inline constexpr int kTokenString = 3;
inline constexpr int kTokenQuotedName = 4;
inline constexpr int kTokenCharCode = 5;   // "#" and digits
inline constexpr int kTokenInteger = 6;
inline constexpr int kTokenNumber = 7;     // with a fraction or an exponent

class TExpressionParser {
 public:
  // A position that is not set.
  static constexpr std::int32_t kNoPosition = -1;
  // Nesting of parentheses, function arguments and CASE parts beyond this is refused as an
  // invalid expression instead of exhausting the stack.
  static constexpr int kMaxNestingDepth = 256;
  // CASE copies its selector into every WHEN, and a selector may hold a CASE of its own: the
  // nodes copied for one text beyond this are refused as an invalid expression.
  static constexpr std::int64_t kMaxCopiedNodes = 100000;

  explicit TExpressionParser(TExpressionParserOwner* owner = nullptr);
  TExpressionParser(const TExpressionParser&) = delete;
  TExpressionParser& operator=(const TExpressionParser&) = delete;

  // Settings the owner gives (filters: 10051, "filter expression"; SQL: 11949, "SQL statement").
  TExpressionParserOwner* Owner = nullptr;
  TErrorCode ErrorCode = 0;
  std::string DatabaseName;
  std::string TableName;
  std::string SourceName;
  // Copied into every new node's OwnerQuery; switched while a nested SELECT is parsed.
  void* Query = nullptr;
  // The engine's table data-file extension, cut from table qualifiers.
  std::string DataFileExtension = ".dat";

  // Life cycle and text.
  void Clear();
  // Copies the text up to its first zero byte and starts at the given line and column; does not
  // read a token.
  void SetExpression(std::string_view text, std::int32_t line, std::int32_t column);
  std::string ExpressionText() const { return text_; }
  std::int32_t TextSize() const { return static_cast<std::int32_t>(text_.size()); }

  // Scanning and token tests.
  int NextToken();
  int TokenType() const { return token_type_; }
  std::string CurrentTokenText() const;
  // The value: delimiters removed and doubled quotes made single for names and strings.
  std::string TokenString() const;
  bool IsIdentifierToken() const;
  bool IsStringToken() const { return token_type_ == kTokenString; }
  bool TokenIs(int type) const { return token_type_ == type; }
  // Whether the token after the current one has the type; the scanner does not move.
  bool NextTokenIs(int type);
  // A plain identifier (never a quoted or bracketed name) equal to the word ignoring case.
  bool IsKeyword(std::string_view word) const;
  void ExpectChar(char c);
  void ExpectKeyword(std::string_view word);
  bool SkipChar(char c);
  void ExpectAndSkip(char c);

  // Marks and positions.
  void MarkStart();
  std::string MarkedText() const;
  void MarkStatementStart() { statement_mark_ = token_start_; }
  void MarkItemStart() { item_mark_ = token_start_; }
  std::string StatementText() const;
  // From the item mark to the end of the previous token, without CR and LF.
  std::string ItemText() const;
  std::int32_t TokenColumn() const { return token_start_ - line_start_ + column_base_; }
  std::int32_t MarkColumn() const { return mark_ - mark_line_start_ + mark_column_base_; }
  std::int32_t LineNo() const { return line_no_; }
  std::int32_t MarkLine() const { return mark_line_; }
  std::int32_t TokenStart() const { return token_start_; }
  std::int32_t ScanPos() const { return scan_pos_; }
  std::int32_t PrevTokenEnd() const { return prev_token_end_; }
  std::int32_t QuotedEnd() const { return quoted_end_; }
  std::int32_t Mark() const { return mark_; }
  std::int32_t StatementMark() const { return statement_mark_; }
  std::int32_t ItemMark() const { return item_mark_; }
  // Offset of the current line's first character, and that character's column.
  std::int32_t LineStart() const { return line_start_; }
  std::int32_t ColumnBase() const { return column_base_; }
  // A node with the marked text and position and the current query.
  std::unique_ptr<TExpToken> NewToken() const;

  // Errors: each raises the engine error with ErrorCode and never returns.
  [[noreturn]] void ErrorExpectedChar(char c);
  [[noreturn]] void ErrorExpected(std::string_view what, bool use_mark);
  [[noreturn]] void ErrorInvalid(bool use_mark);

  // Grammar entry points: each starts at the current token, returns the tree (owned by the
  // caller) and leaves the first token that does not belong to it as the current token.
  std::unique_ptr<TExpToken> ParseExpression(TParseFlags flags);
  std::unique_ptr<TExpToken> ParseAdditive(TParseFlags flags);
  std::unique_ptr<TExpToken> ParsePrimary(TParseFlags flags);
  // An SQL data type into the node (type, subtype, sizes as arguments 1 and 2); false only when
  // optional and no type word is present, and then nothing is read.
  bool ParseDataType(TExpToken& node, TParseFlags flags, bool optional);

 private:
  // Grammar levels.
  std::unique_ptr<TExpToken> ParseAndLevel(TParseFlags flags);
  std::unique_ptr<TExpToken> ParseNotLevel(TParseFlags flags);
  std::unique_ptr<TExpToken> ParsePredicate(TParseFlags flags);
  std::unique_ptr<TExpToken> ParseMultiplicative(TParseFlags flags);
  std::unique_ptr<TExpToken> ParseUnary(TParseFlags flags);
  void CheckNotStar(const TExpToken& node);

  // Predicates after their left operand.
  std::unique_ptr<TExpToken> ParseComparison(std::unique_ptr<TExpToken> left, TParseFlags flags);
  std::unique_ptr<TExpToken> ParseNotPredicate(std::unique_ptr<TExpToken> left,
                                               TParseFlags flags);
  std::unique_ptr<TExpToken> ParseListPredicate(std::unique_ptr<TExpToken> left,
                                                TParseFlags flags);
  std::unique_ptr<TExpToken> ParseIsNull(std::unique_ptr<TExpToken> left, TParseFlags flags);
  void ParseLikeOperands(TExpToken& node, TParseFlags flags);
  void ParseBetweenOperands(TExpToken& node, TParseFlags flags);
  void ParseInOperands(TExpToken& node, TExpCode list_code, TExpCode select_code,
                       TParseFlags flags);
  void ParseNestedSelect(TExpToken& node, TParseFlags flags);

  // Primaries.
  std::unique_ptr<TExpToken> ParseWord(TParseFlags flags);
  std::unique_ptr<TExpToken> ParseColumnReference(TParseFlags flags);
  std::unique_ptr<TExpToken> ParseStringConstant();
  std::unique_ptr<TExpToken> ParseCharacterConstant();
  std::unique_ptr<TExpToken> ParseNumberConstant();
  std::unique_ptr<TExpToken> ParseAggregate(TExpCode code, TParseFlags flags);
  std::unique_ptr<TExpToken> ParseCustomFunction(const TCustomFunctionInfo& info,
                                                 TParseFlags flags);
  // The built-in words; null when the word is none of them.
  std::unique_ptr<TExpToken> ParseBuiltinFunction(TParseFlags flags);
  void ParseCase(TExpToken& node, TParseFlags flags);
  // Reads past the keyword or a comma, whichever is there; raises "<word> or ," otherwise.
  void SkipSeparator(std::string_view word);
  // Reads past the keyword or a comma and returns true when either is there.
  bool SkipOptionalSeparator(std::string_view word);
  // A node that takes no text or position from the mark.
  std::unique_ptr<TExpToken> MakeToken() const;

  // Scanner steps.
  char At(std::int32_t pos) const;
  bool SkipLineEnd(std::int32_t& pos);
  void SkipBlanksAndComments();
  void ScanQuoted(char close, int type);
  void ScanNumber();
  [[noreturn]] void RaiseParseError(const std::string& message, std::int32_t line,
                                    std::int32_t column);

  std::string text_;
  std::int32_t scan_pos_ = 0;
  std::int32_t token_start_ = 0;
  int token_type_ = kTokenEnd;
  std::int32_t quoted_end_ = 0;
  std::int32_t mark_ = kNoPosition;
  std::int32_t mark_line_ = 1;
  std::int32_t mark_line_start_ = kNoPosition;
  std::int32_t mark_column_base_ = 1;
  std::int32_t statement_mark_ = kNoPosition;
  std::int32_t item_mark_ = kNoPosition;
  std::int32_t prev_token_end_ = kNoPosition;
  std::int32_t line_no_ = 1;
  std::int32_t line_start_ = 0;
  std::int32_t column_base_ = 1;
  int nesting_depth_ = 0;
  std::int64_t copied_nodes_ = 0;
};

}  // namespace dbe
