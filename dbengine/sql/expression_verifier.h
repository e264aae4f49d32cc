// TExpressionVerifier: binds the columns of a parsed expression tree through its owner's
// callback, type-checks every operand and function argument, and gives every node its result
// type, subtype, size and scale, so that evaluation needs no further checks. It also turns string
// constants compared with dates and times into date and time constants and, on request, makes a
// bare boolean or integer operand of the condition level a comparison with TRUE.
// One owner (a table cursor or a prepared statement) uses it from one thread at a time. Every
// failure raises the engine error with the owner's code; the tree is then left partly verified.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/sql/exp_token.h"
#include "dbengine/sql/type_set.h"

namespace dbe {

// Finds the column that the node names (ColumnName, and TableQualifier where the owner knows
// tables); when found, sets FieldNo, DataType, SubType, DataSize (through SetDataSize) and Scale
// and returns true; otherwise returns false.
using TColumnCallback = bool (*)(void* user_data, TExpToken& column);
// Gives the table that a LASTAUTOINC or IDENT_CURRENT call names (the callback's owner keeps it).
using TAutoIncTableCallback = TSourceTable* (*)(void* user_data, const std::string& table_name);

// Nesting of list predicates and functions beyond this is refused instead of exhausting the
// stack; the parser never builds deeper trees.
inline constexpr int kMaxVerifyNestingDepth = 512;

class TExpressionVerifier {
 public:
  explicit TExpressionVerifier(void* owner = nullptr) : Owner(owner) {}

  // The creating object (cursor or statement).
  void* Owner = nullptr;
  // Settings the owner gives before each use (filters: 10051, "filter expression"; SQL: 11949,
  // "SQL statement").
  TErrorCode ErrorCode = 0;
  std::string DatabaseName;
  std::string TableName;
  std::string SourceName;
  // First argument of the column callback; a null callback leaves columns unbound.
  void* UserData = nullptr;
  TColumnCallback ColumnCallback = nullptr;
  // Called with UserData for an unbound LASTAUTOINC or IDENT_CURRENT call while UserData is set.
  TAutoIncTableCallback AutoIncTableCallback = nullptr;

  void SetColumnCallback(void* user_data, TColumnCallback callback) {
    UserData = user_data;
    ColumnCallback = callback;
  }

  // Verifies the tree below node, whose Parent becomes null. rewrite_booleans asks for the
  // condition-level rewrite; null_allowed lets NULL and untyped operands pass the type checks.
  // May be repeated on an unchanged tree.
  void Verify(TExpToken& node, bool rewrite_booleans, bool null_allowed);

  // Type checks: each raises the type error unless the node passes. A node passes when its
  // type and subtype are in the sets, or, with null_allowed, when it is untyped.
  void CheckType(const TExpToken& node, const TTypeSet& types, bool null_allowed,
                 const TTypeSet& subtypes);
  // A string that is not of wide characters, or a memo.
  void CheckStringOperand(const TExpToken& node, bool null_allowed);
  void CheckBlobOperand(const TExpToken& node, bool null_allowed);
  void CheckMinMaxOperand(const TExpToken& node, bool null_allowed);
  void CheckBooleanOperand(const TExpToken& node, bool null_allowed);
  void CheckNumericOperand(const TExpToken& node, bool null_allowed);
  void CheckAverageOperand(const TExpToken& node, bool null_allowed);
  void CheckIntegerOperand(const TExpToken& node, bool null_allowed);
  void CheckDateTimeOperand(const TExpToken& node, bool null_allowed);
  void CheckUnaryOperand(TExpCode code, const TExpToken& operand, bool null_allowed);
  // The left operand first; the right one's set follows from the left one's type. An untyped
  // left operand that passes leaves the right one unchecked.
  void CheckBinaryOperands(TExpCode code, const TExpToken& left, bool null_allowed,
                           const TExpToken& right);
  // Whether the source's value may be stored into the target's type.
  void CheckAssignable(const TExpToken& target, const TExpToken& source, bool null_allowed);
  void CheckCast(const TExpToken& source, const TExpToken& cast_node, bool null_allowed);

  // Kind checks: each raises the kind error unless the node is of that kind.
  void CheckColumn(const TExpToken& node);
  void CheckConstant(const TExpToken& node);
  void CheckColumnOrConstant(const TExpToken& node);

  // Result types of operators; 0 when the pair of operand types gives none.
  static TFieldDataType BinaryResultType(TExpCode code, TFieldDataType left_type,
                                         TFieldDataType right_type);
  static TFieldSubType BinaryResultSubType(TExpCode code, TFieldDataType left_type,
                                           TFieldSubType right_sub_type,
                                           TFieldDataType right_type,
                                           TFieldSubType left_sub_type);
  static TFieldDataType UnaryResultType(TExpCode code, TFieldDataType operand_type);
  static TFieldSubType UnaryResultSubType(TExpCode code, TFieldDataType operand_type,
                                          TFieldSubType operand_sub_type);

  // Size and scale of a node that carries a declared data type (CAST, column definitions) from
  // its arguments: argument 1 the length or precision, argument 2 the scale.
  void SetTypeSize(TExpToken& node);
  // When the reference is a date, time or timestamp and the other node a string constant, the
  // constant becomes a constant of the reference's type (its text read as that type).
  void CoerceStringConstant(const TExpToken& reference, TExpToken& other);
  // The common rule of the results of IF, IFNULL, COALESCE, NULLIF and CASE: the arguments from
  // index first on must be assignable pairwise; the node takes the widest of their types.
  void VerifyResultList(std::string_view name, std::int32_t first, bool null_allowed,
                        bool rewrite_booleans, TExpToken& node);
  // A boolean or integer node at the condition level (the root, or below NOT, AND or OR)
  // becomes the comparison "node = TRUE", when rewrite_booleans is set.
  void RewriteBooleanOperand(TExpToken& node, bool rewrite_booleans);

  // Messages: each raises the engine error with ErrorCode, DatabaseName and TableName.
  [[noreturn]] void ErrorExpectedType(const TExpToken& node, const TTypeSet& types,
                                      const TTypeSet& subtypes);
  [[noreturn]] void ErrorExpectedKind(const TExpToken& node, const TTypeSet& kinds);
  [[noreturn]] void ErrorExpectedText(const TExpToken& node, std::string_view what);
  [[noreturn]] void Error(std::int32_t line, std::int32_t column, std::string_view message);
  // At the node's rightmost token.
  [[noreturn]] void ErrorAt(TExpToken& node, std::string_view message);
  // "NULL, String, or Memo expression" and the like.
  static std::string TypeListText(const TTypeSet& types, const TTypeSet& subtypes);
  // "column name, or constant value" and the like.
  static std::string KindListText(const TTypeSet& kinds);

 private:
  struct Flags {
    bool rewrite_booleans;
    bool null_allowed;
  };

  // Verifies the subtree with the parent given; unary and binary operators are walked with an
  // explicit stack, so operator chains of any length need no recursion. Recursion happens only
  // through list predicates and functions, whose nesting the parser bounds; it is refused past
  // kMaxVerifyNestingDepth levels.
  void VerifyTree(TExpToken& root, TExpToken* parent, Flags flags);
  // The rule of one node once its operands are verified (unary and binary operators).
  void FinishOperator(TExpToken& node, Flags flags);
  void VerifyLeaf(TExpToken& node, Flags flags);
  void VerifyListPredicate(TExpToken& node, Flags flags);
  void VerifyFunction(TExpToken& node, Flags flags);
  void VerifyAggregate(TExpToken& node, Flags flags);
  void VerifyStringFunction(TExpToken& node, Flags flags);
  void VerifyNumericFunction(TExpToken& node, Flags flags);
  void VerifyExtract(TExpToken& node, Flags flags);
  void VerifyCustomFunction(TExpToken& node, Flags flags);
  void VerifyCase(TExpToken& node, Flags flags);
  // The argument at the index, verified with node as its parent; raises when it is missing.
  TExpToken& VerifyArgument(TExpToken& node, std::int32_t index, Flags flags);
  // The argument at the index; raises when it is missing.
  TExpToken& Argument(TExpToken& node, std::int32_t index);

  int depth_ = 0;
};

}  // namespace dbe
