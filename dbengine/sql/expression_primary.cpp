// The primaries of TExpressionParser's grammar: literals, parameters, parentheses, columns,
// aggregates, built-in functions with their argument forms, custom functions, and SQL data
// types.
#include <algorithm>
#include <array>
#include <cstring>

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/engine/custom_function_info.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/values/sql_literals.h"
#include "dbengine/core/values/value_text_checks.h"
#include "dbengine/core/values/whole_number_text.h"
#include "dbengine/sql/engine_functions.h"
#include "dbengine/sql/expression_parser.h"
#include "dbengine/sql/expression_tree.h"
#include "platform/classlib/integer_text.h"

namespace dbe {
namespace {

// The size is set before the copy because memcpy writes sizeof(T) bytes into Value. T alone
// decides the stored width, so the caller's value must have the C++ type that belongs to the data
// type it names. IsNull is left alone.
template <typename T>
void StoreValue(TExpToken& node, TFieldDataType type, const T& value) {
  node.Kind = kKindConstant;
  node.DataType = type;
  node.SetDataSize(sizeof(T));
  std::memcpy(node.Value.data(), &value, sizeof(T));
}

// The stored size counts the closing zero byte: a single blank takes 2 bytes and an empty text 1.
// The copy goes by length, so a zero byte inside the text is kept.
void StoreString(TExpToken& node, const std::string& text) {
  node.Kind = kKindConstant;
  node.DataType = kDataTypeString;
  node.SetDataSize(static_cast<std::int32_t>(text.size()) + 1);
  std::memcpy(node.Value.data(), text.c_str(), text.size() + 1);
}

// How a built-in word's parentheses and arguments are read.
enum class TFunctionForm : std::uint8_t {
  kOne,            // ( E )
  kTwoBySeparator, // ( E sep|, E )
  kTwoByComma,     // ( E , E )
  kSubstring,      // ( E FROM|, E [ FOR|, E ] )
  kReplace,        // ( E WITH|, E IN|, E )
  kCast,           // ( X AS|, data type )
  kTrim,           // ( LEADING|TRAILING|BOTH P FROM|, E )
  kTrimBlanks,     // ( E ), with a made blank as the trim character
  kExtract,        // ( part FROM|, E )
  kDecimals,       // ( E [ TO|, P ] )
  kNoArguments,    // [ ( ) ]
  kRand,           // [ ( [ [RANGE] E ] ) ]
  kIf,             // ( C THEN|, C ELSE|, C )
  kIfNull,         // ( X THEN|, X ELSE|, X )
  kNullIf,         // ( X , X )
  kCase,
  kCoalesce,       // ( X { , X } )
  kSearch,         // ( E IN|, P )
  kPrimary,        // ( P )
  kTrue,
  kFalse,
  kNull,
};

// One row drives the whole parse of a built-in word: the form chooses how its arguments are read,
// and code, type and size go straight into the node.
struct TFunctionWord {
  std::string_view word;
  TExpCode code;
  TFunctionForm form;
  std::string_view separator;  // of kTwoBySeparator
  TFieldDataType type;         // 0: set later by the verifier
  std::int32_t size;           // 0: none set here
};

using F = TFunctionForm;
// Synonyms are separate rows with the same code, such as CEIL and CEILING. The codes of TRIM and
// EXTRACT are only starting values, replaced once the word inside the parentheses is read. TRUE,
// FALSE and NULL carry kCodeNone because their nodes become constants.
constexpr TFunctionWord kFunctionWords[] = {
    {"LOWER", kCodeLower, F::kOne, {}, kDataTypeString, 0},
    {"LCASE", kCodeLower, F::kOne, {}, kDataTypeString, 0},
    {"UPPER", kCodeUpper, F::kOne, {}, kDataTypeString, 0},
    {"UCASE", kCodeUpper, F::kOne, {}, kDataTypeString, 0},
    {"LEFT", kCodeLeft, F::kTwoBySeparator, "FOR", kDataTypeString, 0},
    {"RIGHT", kCodeRight, F::kTwoBySeparator, "FOR", kDataTypeString, 0},
    {"REPEAT", kCodeRepeat, F::kTwoBySeparator, "FOR", kDataTypeString, 0},
    {"CONCAT", kCodeConcat, F::kTwoBySeparator, "WITH", kDataTypeString, 0},
    {"LENGTH", kCodeLength, F::kOne, {}, kDataTypeInteger, 4},
    {"SUBSTRING", kCodeSubstring, F::kSubstring, {}, kDataTypeString, 0},
    {"REPLACE", kCodeReplace, F::kReplace, {}, kDataTypeString, 0},
    {"POS", kCodePosition, F::kTwoBySeparator, "IN", kDataTypeInteger, 4},
    {"POSITION", kCodePosition, F::kTwoBySeparator, "IN", kDataTypeInteger, 4},
    {"OCCURS", kCodeOccurs, F::kTwoBySeparator, "IN", kDataTypeInteger, 4},
    {"CAST", kCodeCast, F::kCast, {}, kDataTypeUnknown, 0},
    {"TRIM", kCodeTrimBoth, F::kTrim, {}, kDataTypeString, 0},
    {"LTRIM", kCodeTrimLeading, F::kTrimBlanks, {}, kDataTypeString, 0},
    {"RTRIM", kCodeTrimTrailing, F::kTrimBlanks, {}, kDataTypeString, 0},
    {"ALLTRIM", kCodeTrimBoth, F::kTrimBlanks, {}, kDataTypeString, 0},
    {"EXTRACT", kCodeExtractYear, F::kExtract, {}, kDataTypeInteger, 4},
    {"YEARSFROMMSECS", kCodeYearsFromMSecs, F::kOne, {}, kDataTypeInteger, 4},
    {"DAYSFROMMSECS", kCodeDaysFromMSecs, F::kOne, {}, kDataTypeInteger, 4},
    {"HOURSFROMMSECS", kCodeHoursFromMSecs, F::kOne, {}, kDataTypeInteger, 4},
    {"MINSFROMMSECS", kCodeMinsFromMSecs, F::kOne, {}, kDataTypeInteger, 4},
    {"SECSFROMMSECS", kCodeSecsFromMSecs, F::kOne, {}, kDataTypeInteger, 4},
    {"MSECSFROMMSECS", kCodeMSecsFromMSecs, F::kOne, {}, kDataTypeInteger, 4},
    {"ABS", kCodeAbs, F::kOne, {}, kDataTypeUnknown, 0},
    {"ROUND", kCodeRound, F::kDecimals, {}, kDataTypeUnknown, 0},
    {"MOD", kCodeMod, F::kTwoByComma, {}, kDataTypeUnknown, 0},
    {"ACOS", kCodeAcos, F::kOne, {}, kDataTypeFloat, 8},
    {"ASIN", kCodeAsin, F::kOne, {}, kDataTypeFloat, 8},
    {"ATAN", kCodeAtan, F::kOne, {}, kDataTypeFloat, 8},
    {"COS", kCodeCos, F::kOne, {}, kDataTypeFloat, 8},
    {"COT", kCodeCot, F::kOne, {}, kDataTypeFloat, 8},
    {"DEGREES", kCodeDegrees, F::kOne, {}, kDataTypeFloat, 8},
    {"EXP", kCodeExp, F::kOne, {}, kDataTypeFloat, 8},
    {"LOG", kCodeLog, F::kOne, {}, kDataTypeFloat, 8},
    {"LOG10", kCodeLog10, F::kOne, {}, kDataTypeFloat, 8},
    {"RADIANS", kCodeRadians, F::kOne, {}, kDataTypeFloat, 8},
    {"SIN", kCodeSin, F::kOne, {}, kDataTypeFloat, 8},
    {"SQRT", kCodeSqrt, F::kOne, {}, kDataTypeFloat, 8},
    {"TAN", kCodeTan, F::kOne, {}, kDataTypeFloat, 8},
    {"ATAN2", kCodeAtan2, F::kTwoByComma, {}, kDataTypeFloat, 8},
    {"CEILING", kCodeCeiling, F::kOne, {}, kDataTypeLargeInt, 8},
    {"CEIL", kCodeCeiling, F::kOne, {}, kDataTypeLargeInt, 8},
    {"FLOOR", kCodeFloor, F::kOne, {}, kDataTypeLargeInt, 8},
    {"PI", kCodePi, F::kNoArguments, {}, kDataTypeFloat, 8},
    {"POWER", kCodePower, F::kTwoBySeparator, "TO", kDataTypeFloat, 8},
    {"RAND", kCodeRand, F::kRand, {}, kDataTypeFloat, 8},
    {"SIGN", kCodeSign, F::kOne, {}, kDataTypeInteger, 4},
    {"TRUNCATE", kCodeTruncate, F::kDecimals, {}, kDataTypeUnknown, 0},
    {"TRUNC", kCodeTruncate, F::kDecimals, {}, kDataTypeUnknown, 0},
    {"IF", kCodeIf, F::kIf, {}, kDataTypeUnknown, 0},
    {"IFNULL", kCodeIfNull, F::kIfNull, {}, kDataTypeUnknown, 0},
    {"NULLIF", kCodeNullIf, F::kNullIf, {}, kDataTypeUnknown, 0},
    {"CASE", kCodeCase, F::kCase, {}, kDataTypeUnknown, 0},
    {"COALESCE", kCodeCoalesce, F::kCoalesce, {}, kDataTypeUnknown, 0},
    {"TEXTSEARCH", kCodeTextSearch, F::kSearch, {}, kDataTypeBoolean, 0},
    {"TEXTOCCURS", kCodeTextOccurs, F::kSearch, {}, kDataTypeWord, 0},
    {"LASTAUTOINC", kCodeLastAutoInc, F::kPrimary, {}, kDataTypeInteger, 4},
    {"IDENT_CURRENT", kCodeIdentCurrent, F::kPrimary, {}, kDataTypeInteger, 4},
    {"CURRENT_DATE", kCodeCurrentDate, F::kNoArguments, {}, kDataTypeDate, 4},
    {"CURRENT_TIME", kCodeCurrentTime, F::kNoArguments, {}, kDataTypeTime, 4},
    {"CURRENT_TIMESTAMP", kCodeCurrentTimestamp, F::kNoArguments, {}, kDataTypeTimestamp, 8},
    {"CURRENT_GUID", kCodeCurrentGuid, F::kNoArguments, {}, kDataTypeString, 39},
    {"TRUE", kCodeNone, F::kTrue, {}, kDataTypeBoolean, 2},
    {"FALSE", kCodeNone, F::kFalse, {}, kDataTypeBoolean, 2},
    {"NULL", kCodeNone, F::kNull, {}, kDataTypeUnknown, 0},
};

// The result points into the constant table, so it stays valid while nested arguments are parsed
// through the same function. Null means the word is no built-in.
const TFunctionWord* FindFunctionWord(std::string_view word) {
  // Every name the parser meets is looked for here: letters fold one to one, so only a word of
  // the entry's length can be its name, and most entries are passed over on their length.
  for (const TFunctionWord& entry : kFunctionWords) {
    if (entry.word.size() == word.size() && CompareIgnoreCase(entry.word, word) == 0) {
      return &entry;
    }
  }
  return nullptr;
}

// Pairs a word written inside the parentheses with the code it gives the function node.
struct TKeywordCode {
  std::string_view word;
  TExpCode code;
};

// TRIM must start with one of these; the word becomes the node's code and not an argument.
constexpr std::array<TKeywordCode, 3> kTrimWords{{
    {"LEADING", kCodeTrimLeading},
    {"TRAILING", kCodeTrimTrailing},
    {"BOTH", kCodeTrimBoth},
}};

// Words are compared whole, so DAY does not match the start of DAYOFWEEK and the order of the rows
// does not matter.
constexpr std::array<TKeywordCode, 10> kExtractParts{{
    {"YEAR", kCodeExtractYear},
    {"MONTH", kCodeExtractMonth},
    {"WEEK", kCodeExtractWeek},
    {"DAY", kCodeExtractDay},
    {"DAYOFWEEK", kCodeExtractDayOfWeek},
    {"DAYOFYEAR", kCodeExtractDayOfYear},
    {"HOUR", kCodeExtractHour},
    {"MINUTE", kCodeExtractMinute},
    {"SECOND", kCodeExtractSecond},
    {"MSECOND", kCodeExtractMSecond},
}};

// SQL data types: the size parameters each takes in parentheses.
enum class TTypeParameters : std::uint8_t { kNone, kOptionalPrecisionScale, kLength };

// Describes what a type word writes into a node and which sizes must or may follow it.
struct TDataTypeWord {
  std::string_view word;
  TFieldDataType type;
  // Tells "set the subtype to none" from "leave the node's subtype alone": VARCHAR stores
  // kSubTypeNone, while SMALLINT does not touch the field.
  bool sets_subtype;
  TFieldSubType subtype;
  TTypeParameters parameters;
};

using P = TTypeParameters;
// INTEGER and AUTOINC share a data type and differ only in the subtype, which is also how
// ParseDataType tells whether IDENTITY may follow.
constexpr TDataTypeWord kDataTypeWords[] = {
    {"SMALLINT", kDataTypeSmallInt, false, 0, P::kNone},
    {"WORD", kDataTypeWord, false, 0, P::kNone},
    {"INTEGER", kDataTypeInteger, false, 0, P::kNone},
    {"INT", kDataTypeInteger, false, 0, P::kNone},
    {"LARGEINT", kDataTypeLargeInt, false, 0, P::kNone},
    {"AUTOINC", kDataTypeInteger, true, kSubTypeAutoInc, P::kNone},
    {"DECIMAL", kDataTypeBcd, false, 0, P::kOptionalPrecisionScale},
    {"NUMERIC", kDataTypeBcd, false, 0, P::kOptionalPrecisionScale},
    {"FLOAT", kDataTypeFloat, false, 0, P::kOptionalPrecisionScale},
    {"MONEY", kDataTypeFloat, true, kSubTypeMoney, P::kNone},
    {"CHARACTER", kDataTypeString, true, kSubTypeFixedChar, P::kLength},
    {"CHAR", kDataTypeString, true, kSubTypeFixedChar, P::kLength},
    {"VARCHAR", kDataTypeString, true, kSubTypeNone, P::kLength},
    {"WIDECHAR", kDataTypeString, true, kSubTypeWideChar, P::kLength},
    {"GUID", kDataTypeString, true, kSubTypeGuid, P::kNone},
    {"BYTES", kDataTypeBytes, false, 0, P::kLength},
    {"BINARY", kDataTypeBytes, false, 0, P::kLength},
    {"VARBYTES", kDataTypeVarBytes, false, 0, P::kLength},
    {"VARBINARY", kDataTypeVarBytes, false, 0, P::kLength},
    {"DATE", kDataTypeDate, false, 0, P::kNone},
    {"TIME", kDataTypeTime, false, 0, P::kNone},
    {"TIMESTAMP", kDataTypeTimestamp, false, 0, P::kNone},
    {"BOOLEAN", kDataTypeBoolean, false, 0, P::kNone},
    {"BOOL", kDataTypeBoolean, false, 0, P::kNone},
    {"BIT", kDataTypeBoolean, false, 0, P::kNone},
    {"BLOB", kDataTypeBlob, true, kSubTypeNone, P::kNone},
    {"LONGVARBINARY", kDataTypeBlob, true, kSubTypeNone, P::kNone},
    {"LONGVARCHAR", kDataTypeBlob, true, kSubTypeMemo, P::kNone},
    {"MEMO", kDataTypeBlob, true, kSubTypeMemo, P::kNone},
    {"GRAPHIC", kDataTypeBlob, true, kSubTypeGraphic, P::kNone},
};

}  // namespace

// The depth is tested before it is raised, so 256 calls may be active at once: a number inside 255
// pairs of parentheses is the 256th and passes, one more pair is refused.
std::unique_ptr<TExpToken> TExpressionParser::ParsePrimary(TParseFlags flags) {
  // Every nesting (parentheses, arguments, CASE parts) passes here.
  if (nesting_depth_ >= kMaxNestingDepth) ErrorInvalid(false);
  // A destructor lowers the depth because the cases below leave by many returns and by raised
  // errors; a plain decrement at the end would be skipped by them.
  struct TDepth {
    int& depth;
    explicit TDepth(int& d) : depth(d) { ++depth; }
    ~TDepth() { --depth; }
  } depth_guard(nesting_depth_);

  switch (TokenType()) {
    case kTokenIdentifier:
      return ParseWord(flags);
    case kTokenBracketName:
    case kTokenQuotedName:
      return ParseColumnReference(flags);
    case kTokenString:
      return ParseStringConstant();
    case kTokenCharCode:
      return ParseCharacterConstant();
    case kTokenInteger:
    case kTokenNumber:
      return ParseNumberConstant();
    // Parentheses start again at the lowest-binding level, so AND, OR and comparisons may stand
    // inside them. The caller's other permissions carry through, but a star does not.
    case '(': {
      NextToken();
      // No node for the parentheses.
      std::unique_ptr<TExpToken> tree = ParseExpression(WithoutStar(flags));
      ExpectAndSkip(')');
      return tree;
    }
    // A star is a column node named "*", accepted only where the caller passes kAllowStar, as
    // ParseAggregate does for COUNT.
    case '*': {
      MarkStart();
      if ((flags & kAllowStar) == 0) ErrorInvalid(false);
      auto node = NewToken();
      node->Kind = kKindColumn;
      node->ColumnName = std::string("*");  // GCC 12 misreads a char-pointer assignment
      NextToken();
      return node;
    }
    // The marker becomes a NULL constant without a data type, and the owner is told about the node
    // before the next token is read. With no owner it simply stays a NULL constant.
    case '?': {
      MarkStart();
      if ((flags & kAllowParameters) == 0) ErrorInvalid(false);
      auto node = NewToken();
      node->Kind = kKindConstant;
      node->IsNull = 1;
      if (Owner != nullptr) Owner->AddParameter(*node);
      NextToken();
      return node;
    }
    // The end of the text also lands here, so an operator with nothing after it reports a missing
    // expression.
    default:
      ErrorExpected("expression", false);
  }
}

// Aggregates first, then the built-in words, then custom functions; anything else names a
// column. An aggregate's name without its parenthesis is a column, so a field may be named
// Count or Sum.
std::unique_ptr<TExpToken> TExpressionParser::ParseWord(TParseFlags flags) {
  // The mark is set here once for every branch below: the aggregate, built-in and custom function
  // nodes take their text and position from it, so they must be created before an argument is
  // parsed and moves the mark.
  MarkStart();
  const std::string word = CurrentTokenText();
  // The look-ahead does not move the scanner, so when no parenthesis follows, the word is still
  // the current token for the later tries.
  if (const TExpCode code = AggregateFunctionCode(word);
      code != kCodeNone && NextTokenIs('(')) {
    return ParseAggregate(code, flags);
  }
  // Built-in words get no such look-ahead: a column named Left has to be written quoted or in
  // brackets, which ParsePrimary sends straight to ParseColumnReference. Coming before the custom
  // lookup, a built-in also wins over a custom function of the same name.
  if (std::unique_ptr<TExpToken> node = ParseBuiltinFunction(flags)) return node;
  // An owner may supply its own functions; a parser without one asks the engine's list directly.
  const TCustomFunctionInfo* info =
      Owner != nullptr ? Owner->FindFunctionName(word) : FindEngineFunction(word);
  if (info != nullptr) return ParseCustomFunction(*info, flags);
  return ParseColumnReference(flags);
}

// Reads a name and at most one qualifier. In a.b.c the second dot is left as the current token for
// the caller to deal with.
std::unique_ptr<TExpToken> TExpressionParser::ParseColumnReference(TParseFlags flags) {
  MarkStart();
  auto node = NewToken();
  node->Kind = kKindColumn;
  // The first name is stored as the column for now; only a following dot shows that it was a
  // qualifier.
  node->ColumnName = TrimBlanks(TokenString());
  NextToken();
  if (!TokenIs('.')) return node;
  if ((flags & kAllowQualifiedNames) == 0) ErrorInvalid(false);
  NextToken();
  std::string column_name;
  if (IsIdentifierToken()) {
    column_name = TrimBlanks(TokenString());
  } else if (TokenIs('*')) {
    // The star after a qualifier needs the same permission as a bare one, in addition to
    // kAllowQualifiedNames.
    if ((flags & kAllowStar) == 0) ErrorInvalid(false);
    column_name = std::string("*");  // GCC 12 misreads a char-pointer assignment
  } else {
    ErrorExpected("identifier", false);
  }
  // The text is taken again while the second name is the current token, so that it covers
  // qualifier and column together.
  node->Text = MarkedText();
  // A qualifier may be a table's file path: only its base name counts.
  node->TableQualifier = ExtractFileBaseName(node->ColumnName, DataFileExtension);
  node->ColumnName = column_name;
  NextToken();
  return node;
}

// An empty string literal is NULL.
std::unique_ptr<TExpToken> TExpressionParser::ParseStringConstant() {
  MarkStart();
  auto node = NewToken();
  const std::string value = TokenString();
  // Even the empty literal gets the string type and a one-byte buffer holding the closing zero;
  // only the NULL flag sets it apart from other texts.
  StoreString(*node, value);
  node->IsNull = value.empty() ? 1 : 0;
  NextToken();
  return node;
}

// Turns "#" and a decimal code into a one-character string: #65 gives "A", and #256 is refused.
std::unique_ptr<TExpToken> TExpressionParser::ParseCharacterConstant() {
  MarkStart();
  const std::string text = CurrentTokenText();
  std::int32_t code = -1;
  // A failed conversion puts the code back to -1, so unreadable or overflowing digits fall into
  // the same range check as codes above 255.
  if (!classlib::TryStrToInt(std::string_view(text).substr(1), code)) code = -1;
  if (code < 0 || code > 255) ErrorExpected("character constant", false);
  auto node = NewToken();
  StoreString(*node, std::string(1, static_cast<char>(code)));
  // Unlike the empty literal, a character constant is never NULL: #0 is a text of one zero byte.
  node->IsNull = 0;
  NextToken();
  return node;
}

// Digits alone are an integer when they fit 32 bits, a largeint when they fit 64, else a float.
std::unique_ptr<TExpToken> TExpressionParser::ParseNumberConstant() {
  MarkStart();
  const std::string text = CurrentTokenText();
  auto node = NewToken();
  // The narrowest type is tried first: 2147483647 becomes an integer, 2147483648 a largeint and
  // 9223372036854775808 a float. A token with a fraction or an exponent skips both integer tests,
  // so 1.0 is a float although its value is whole.
  if (TokenIs(kTokenInteger) && IsIntegerStr(text)) {
    StoreValue(*node, kDataTypeInteger, StrToInteger(text));
  } else if (TokenIs(kTokenInteger) && IsLargeIntegerStr(text)) {
    StoreValue(*node, kDataTypeLargeInt, classlib::StrToInt64(text));
  } else if (IsFloatStr(text)) {
    StoreValue(*node, kDataTypeFloat, SQLStrToFloat(text));
  } else {
    ErrorExpected("numeric expression", false);
  }
  NextToken();
  return node;
}

// The name is still the current token here and ParseWord has already seen the parenthesis after
// it. The result type is not set at this point.
std::unique_ptr<TExpToken> TExpressionParser::ParseAggregate(TExpCode code, TParseFlags flags) {
  if ((flags & kAllowAggregates) == 0) ErrorInvalid(false);
  auto node = NewToken();
  node->Kind = kKindFunction;
  node->Code = code;
  NextToken();
  ExpectAndSkip('(');
  // COUNT(*) counts rows.
  const TParseFlags argument_flags =
      code == kCodeCount ? static_cast<TParseFlags>(flags | kAllowStar) : WithoutStar(flags);
  node->AddArgument(ParseAdditive(argument_flags));
  // Only the kCodeList aggregate may take a second argument, and without the comma it keeps one.
  if (code == kCodeList && SkipChar(',')) node->AddArgument(ParseAdditive(WithoutStar(flags)));
  ExpectAndSkip(')');
  return node;
}

// The function's description fixes the result type and buffer size, so unlike many built-ins the
// node is fully typed at once.
std::unique_ptr<TExpToken> TExpressionParser::ParseCustomFunction(const TCustomFunctionInfo& info,
                                                                  TParseFlags flags) {
  auto node = NewToken();
  node->Kind = kKindFunction;
  node->Code = kCodeCustomFunction;
  node->DataType = info.ResultType;
  node->SubType = info.ResultSubType;
  node->SetDataSize(ValueBufferSize(info.ResultType, info.ResultSubType));
  NextToken();
  ExpectAndSkip('(');
  // The declared count decides how many arguments are read: too few fail at the missing comma, too
  // many at the closing parenthesis. A function declared without arguments still needs its empty
  // parentheses.
  for (std::size_t i = 0; i < info.Arguments.size(); ++i) {
    if (i > 0) ExpectAndSkip(',');
    node->AddArgument(ParseExpression(WithoutStar(flags)));
  }
  ExpectAndSkip(')');
  return node;
}

void TExpressionParser::SkipSeparator(std::string_view word) {
  // For the word FROM the message names "FROM or ,", the two spellings accepted here.
  if (!SkipOptionalSeparator(word)) ErrorExpected(std::string(word) + " or ,", false);
}

// Makes keyword and comma interchangeable, so SUBSTRING(s FROM 2 FOR 3) and SUBSTRING(s, 2, 3)
// give the same arguments. When neither is there, nothing is read.
bool TExpressionParser::SkipOptionalSeparator(std::string_view word) {
  if (!IsKeyword(word) && !TokenIs(',')) return false;
  NextToken();
  return true;
}

// Null is returned before anything is read, so ParseWord can go on with the same token. The first
// switch finishes the forms that can do without parentheses; the second reads what stands between
// the parentheses the other forms require.
std::unique_ptr<TExpToken> TExpressionParser::ParseBuiltinFunction(TParseFlags flags) {
  const TFunctionWord* entry = FindFunctionWord(CurrentTokenText());
  if (entry == nullptr) return nullptr;
  auto node = NewToken();
  node->Kind = kKindFunction;
  node->Code = entry->code;
  node->DataType = entry->type;
  // A size of 0 means no buffer yet: the length of a text result or the type of ABS is not known
  // while parsing.
  if (entry->size > 0) node->SetDataSize(entry->size);
  NextToken();

  const TParseFlags f2 = WithoutStar(flags);
  // Arguments followed by a keyword are mostly read at the additive level, which stops before
  // words such as IN. A full expression with predicates allowed would take the IN of POS(a IN b)
  // as a list predicate.
  auto additive = [this, f2] { return ParseAdditive(f2); };
  auto expression = [this, f2] { return ParseExpression(f2); };
  auto primary = [this, f2] { return ParsePrimary(f2); };

  switch (entry->form) {
    case F::kTrue:
    case F::kFalse: {
      const std::uint16_t value = entry->form == F::kTrue ? 1 : 0;
      node->Kind = kKindConstant;
      // 16-bit little-endian 0 or 1.
      node->Value[0] = static_cast<std::uint8_t>(value);
      node->Value[1] = 0;
      return node;
    }
    // The constant keeps the unknown type and gets no buffer; its flag alone carries the value.
    case F::kNull:
      node->Kind = kKindConstant;
      node->IsNull = 1;
      return node;
    // CURRENT_DATE and CURRENT_DATE() are the same, but an opened parenthesis must be closed at
    // once.
    case F::kNoArguments:
      if (SkipChar('(')) ExpectAndSkip(')');
      return node;
    // RAND and RAND() leave the node without arguments; RAND(10) and RAND(RANGE 10) both give it
    // one. After RANGE an argument is required.
    case F::kRand:
      if (SkipChar('(')) {
        if (!TokenIs(')')) {
          if (IsKeyword("RANGE")) NextToken();
          node->AddArgument(additive());
        }
        ExpectAndSkip(')');
      }
      return node;
    // CASE has no parentheses; its END closes it, so it must return before the check below.
    case F::kCase:
      ParseCase(*node, flags);
      return node;
    default:
      break;
  }

  ExpectAndSkip('(');
  switch (entry->form) {
    case F::kOne:
      node->AddArgument(additive());
      break;
    case F::kTwoBySeparator:
      node->AddArgument(additive());
      SkipSeparator(entry->separator);
      node->AddArgument(additive());
      break;
    case F::kTwoByComma:
      node->AddArgument(additive());
      ExpectAndSkip(',');
      node->AddArgument(additive());
      break;
    case F::kSubstring:
      node->AddArgument(additive());
      SkipSeparator("FROM");
      node->AddArgument(additive());
      if (SkipOptionalSeparator("FOR")) node->AddArgument(additive());
      break;
    // Arguments are stored in the order written: REPLACE(a WITH b IN c) holds a, b, c, with the
    // text to search last.
    case F::kReplace:
      node->AddArgument(additive());
      SkipSeparator("WITH");
      node->AddArgument(additive());
      SkipSeparator("IN");
      node->AddArgument(additive());
      break;
    // The value is added first so that it takes the place before the type's sizes, which
    // ParseDataType puts at arguments 1 and 2.
    case F::kCast:
      node->AddArgument(expression());
      SkipSeparator("AS");
      ParseDataType(*node, f2, false);
      break;
    case F::kTrim: {
      const auto* word = std::find_if(kTrimWords.begin(), kTrimWords.end(),
                                      [this](const TKeywordCode& w) { return IsKeyword(w.word); });
      if (word == kTrimWords.end()) ErrorExpected("LEADING, TRAILING, or BOTH", false);
      node->Code = word->code;
      NextToken();
      // The trim character is a single primary and comes before the text, the order that the
      // LTRIM, RTRIM and ALLTRIM form below reproduces.
      node->AddArgument(primary());
      SkipSeparator("FROM");
      node->AddArgument(additive());
      break;
    }
    // Builds the same tree as the long form, so LTRIM(x) equals TRIM(LEADING ' ' FROM x) and one
    // argument layout serves both.
    case F::kTrimBlanks: {
      // The blank does not occur in the source, so it cannot take its text and position from the
      // mark; it borrows the function's position instead.
      auto blank = MakeToken();
      blank->Text = std::string(" ");  // GCC 12 misreads a char-pointer assignment
      blank->Line = node->Line;
      blank->Column = node->Column;
      StoreString(*blank, " ");
      node->AddArgument(std::move(blank));
      node->AddArgument(additive());
      break;
    }
    case F::kExtract: {
      const auto* part =
          std::find_if(kExtractParts.begin(), kExtractParts.end(),
                       [this](const TKeywordCode& w) { return IsKeyword(w.word); });
      if (part == kExtractParts.end()) {
        ErrorExpected(
            "YEAR, MONTH, WEEK, DAY, DAYOFWEEK, DAYOFYEAR, HOUR, MINUTE, SECOND, or MSECOND",
            false);
      }
      // The part lives only in the code, which leaves the date or time value as the node's single
      // argument.
      node->Code = part->code;
      NextToken();
      SkipSeparator("FROM");
      node->AddArgument(additive());
      break;
    }
    case F::kDecimals:
      node->AddArgument(additive());
      // The number of decimals is a primary, so a computed one needs its own parentheses: ROUND(x,
      // (a + 1)). Left out, the node keeps one argument.
      if (SkipOptionalSeparator("TO")) node->AddArgument(primary());
      break;
    case F::kIf: {
      // Conditions accept the predicates whatever the caller allows.
      const auto condition_flags = static_cast<TParseFlags>(flags | kAllowPredicates);
      node->AddArgument(ParseExpression(condition_flags));
      SkipSeparator("THEN");
      node->AddArgument(ParseExpression(condition_flags));
      SkipSeparator("ELSE");
      node->AddArgument(ParseExpression(condition_flags));
      break;
    }
    case F::kIfNull:
      node->AddArgument(expression());
      SkipSeparator("THEN");
      node->AddArgument(expression());
      SkipSeparator("ELSE");
      node->AddArgument(expression());
      break;
    case F::kNullIf:
      node->AddArgument(expression());
      if (!TokenIs(',')) ErrorExpected(",", false);
      NextToken();
      node->AddArgument(expression());
      break;
    // One argument is enough, and the list has no upper limit here.
    case F::kCoalesce:
      node->AddArgument(expression());
      while (SkipChar(',')) node->AddArgument(expression());
      break;
    case F::kSearch:
      node->AddArgument(additive());
      SkipSeparator("IN");
      node->AddArgument(primary());
      break;
    case F::kPrimary:
      node->AddArgument(primary());
      break;
    default:
      break;
  }
  ExpectAndSkip(')');
  return node;
}

// With a selector, each WHEN value becomes "selector = value" over its own copy of the
// selector; the THEN list ends with the ELSE result or a NULL constant.
void TExpressionParser::ParseCase(TExpToken& node, TParseFlags flags) {
  // The node ends up with two arguments, a list of n conditions and a list of n + 1 results paired
  // by index. CASE x WHEN 1 THEN 'a' WHEN 2 THEN 'b' END gives the conditions x = 1, x = 2 and the
  // results 'a', 'b', NULL.
  const TParseFlags f2 = WithoutStar(flags);
  // Both lists are made before anything is parsed, while the mark still stands at CASE; parsing
  // the selector would move it.
  auto when_list = NewToken();
  when_list->Kind = kKindFunction;
  when_list->Code = kCodeWhenList;
  auto then_list = NewToken();
  then_list->Kind = kKindFunction;
  then_list->Code = kCodeThenList;
  std::unique_ptr<TExpToken> selector;
  // A CASE that goes straight on to WHEN has no selector, and its conditions are used as they are
  // written.
  if (!IsKeyword("WHEN")) selector = ParseExpression(f2);
  const std::int64_t selector_nodes = CountExpressionNodes(selector.get());
  ExpectKeyword("WHEN");
  NextToken();
  for (;;) {
    // The count is raised and tested before the copy is made, so an oversized one is never built.
    // A selector of 10 nodes with 3 WHENs adds 30. Copies inside a nested selector count as its
    // nodes, so the growth multiplied by nesting is seen here too.
    copied_nodes_ += selector_nodes;
    if (copied_nodes_ > kMaxCopiedNodes) ErrorInvalid(false);
    std::unique_ptr<TExpToken> condition = ParseExpression(f2);
    if (selector) {
      auto equal = MakeToken();
      equal->Text = std::string("=");  // GCC 12 misreads a char-pointer assignment
      equal->Kind = kKindBinary;
      equal->Code = kCodeEqual;
      // The comparison takes the position of the WHEN value, which must be read before the value
      // is moved into Right.
      equal->Line = condition->Line;
      equal->Column = condition->Column;
      // Each node has a single owner, so the selector cannot be shared between the comparisons.
      equal->Left = CopyExpressionTree(selector.get());
      // Messages about a copy point at the selector as written.
      CopyTreePositions(*selector, *equal->Left);
      equal->Right = std::move(condition);
      condition = std::move(equal);
    }
    when_list->AddArgument(std::move(condition));
    ExpectKeyword("THEN");
    NextToken();
    then_list->AddArgument(ParseExpression(f2));
    if (!IsKeyword("WHEN")) break;
    NextToken();
  }
  // Either branch adds exactly one result, which keeps the result list one longer than the
  // conditions and gives the case where none holds an entry of its own.
  if (IsKeyword("ELSE")) {
    NextToken();
    then_list->AddArgument(ParseExpression(f2));
  } else {
    auto null_result = MakeToken();
    null_result->Text = "NULL";
    null_result->Kind = kKindConstant;
    null_result->IsNull = 1;
    then_list->AddArgument(std::move(null_result));
  }
  ExpectKeyword("END");
  NextToken();
  // The conditions must go in before the results, as the two lists are told apart by position as
  // well as by code.
  node.AddArgument(std::move(when_list));
  node.AddArgument(std::move(then_list));
}

// With optional set, an unknown word returns false before the node or the scanner is touched.
// Quoted and bracketed names never match, as IsKeyword accepts plain identifiers only.
bool TExpressionParser::ParseDataType(TExpToken& node, TParseFlags flags, bool optional) {
  const TDataTypeWord* entry = nullptr;
  for (const TDataTypeWord& candidate : kDataTypeWords) {
    if (IsKeyword(candidate.word)) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    if (optional) return false;
    ErrorExpected("SQL data type", false);
  }
  node.DataType = entry->type;
  if (entry->sets_subtype) node.SubType = entry->subtype;
  NextToken();
  const TParseFlags f2 = WithoutStar(flags);
  // INTEGER IDENTITY gives the same type and subtype as AUTOINC. The test on sets_subtype keeps
  // IDENTITY from being read after AUTOINC itself; after any other type the word stays the current
  // token.
  if (entry->type == kDataTypeInteger && !entry->sets_subtype && IsKeyword("IDENTITY")) {
    node.SubType = kSubTypeAutoInc;
    NextToken();
  }
  // The length is mandatory for these types, so CHAR alone is an error. It is stored as a parsed
  // node, and its value is not checked here.
  if (entry->parameters == P::kLength) {
    ExpectAndSkip('(');
    node.SetArgument(1, ParsePrimary(f2));
    ExpectAndSkip(')');
  } else if (entry->parameters == P::kOptionalPrecisionScale && SkipChar('(')) {
    node.SetArgument(1, ParsePrimary(f2));
    ExpectAndSkip(',');
    node.SetArgument(2, ParsePrimary(f2));
    ExpectAndSkip(')');
  }
  return true;
}

}  // namespace dbe
