// The verifier's error messages and the texts that name sets of types and kinds in them.
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/sql/expression_tree.h"
#include "dbengine/sql/expression_verifier.h"

namespace dbe {
namespace {

// A type name of the messages and the type (and subtype, when it decides) it stands for.
struct TypeName {
  std::string_view name;
  TFieldDataType type;
  bool needs_subtype;
  TFieldSubType subtype;
};

constexpr std::array<TypeName, 20> kTypeNames{{
    {"FixedChar", kDataTypeString, true, kSubTypeFixedChar},
    {"GUID", kDataTypeString, true, kSubTypeGuid},
    {"String", kDataTypeString, true, kSubTypeNone},
    {"Bytes", kDataTypeBytes, false, 0},
    {"VarBytes", kDataTypeVarBytes, false, 0},
    {"Boolean", kDataTypeBoolean, false, 0},
    {"SmallInt", kDataTypeSmallInt, false, 0},
    {"Word", kDataTypeWord, false, 0},
    {"AutoInc", kDataTypeInteger, true, kSubTypeAutoInc},
    {"Integer", kDataTypeInteger, true, kSubTypeNone},
    {"LargeInt", kDataTypeLargeInt, false, 0},
    {"Currency", kDataTypeFloat, true, kSubTypeMoney},
    {"Float", kDataTypeFloat, true, kSubTypeNone},
    {"BCD", kDataTypeBcd, false, 0},
    {"Date", kDataTypeDate, false, 0},
    {"Time", kDataTypeTime, false, 0},
    {"Timestamp", kDataTypeTimestamp, false, 0},
    {"Memo", kDataTypeBlob, true, kSubTypeMemo},
    {"Graphic", kDataTypeBlob, true, kSubTypeGraphic},
    {"BLOB", kDataTypeBlob, true, kSubTypeNone},
}};

constexpr std::array<TExpKind, 7> kNamedKinds{kKindUnary,  kKindBinary,   kKindCompare,
                                              kKindList,   kKindColumn,   kKindConstant,
                                              kKindFunction};

// Appends the names to the text, each after ", ", except that the last of two or more comes
// after ", or ".
std::string JoinNames(std::string text, const std::vector<std::string_view>& names) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!text.empty()) text += (i + 1 == names.size() && i > 0) ? ", or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

std::string TExpressionVerifier::TypeListText(const TTypeSet& types, const TTypeSet& subtypes) {
  std::vector<std::string_view> names;
  for (const TypeName& entry : kTypeNames) {
    if (types.Contains(entry.type) && (!entry.needs_subtype || subtypes.Contains(entry.subtype))) {
      names.push_back(entry.name);
    }
  }
  return JoinNames("NULL", names) + " expression";
}

std::string TExpressionVerifier::KindListText(const TTypeSet& kinds) {
  std::vector<std::string_view> names;
  for (const TExpKind kind : kNamedKinds) {
    if (kinds.Contains(kind)) names.push_back(KindMessageName(kind));
  }
  return JoinNames("", names);
}

void TExpressionVerifier::ErrorExpectedType(const TExpToken& node, const TTypeSet& types,
                                            const TTypeSet& subtypes) {
  ErrorExpectedText(node, TypeListText(types, subtypes));
}

void TExpressionVerifier::ErrorExpectedKind(const TExpToken& node, const TTypeSet& kinds) {
  ErrorExpectedText(node, KindListText(kinds));
}

void TExpressionVerifier::ErrorExpectedText(const TExpToken& node, std::string_view what) {
  Error(node.Line, node.Column,
        "Expected " + std::string(what) + " but instead found " + node.Text);
}

void TExpressionVerifier::Error(std::int32_t line, std::int32_t column,
                                std::string_view message) {
  TEngineInstance* instance = GetEngineInstance();
  if (instance == nullptr) throw std::logic_error("expression verified without an engine");
  instance->DataEngine().RaiseError(ErrorCode,
                                    {.DatabaseName = DatabaseName,
                                     .TableName = TableName,
                                     .Message = std::string(message) + " in " + SourceName,
                                     .Line = line,
                                     .Column = column});
}

void TExpressionVerifier::ErrorAt(TExpToken& node, std::string_view message) {
  const TExpToken* at = RightmostToken(&node);
  Error(at->Line, at->Column, message);
}

}  // namespace dbe
