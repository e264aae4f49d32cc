// Calls of custom SQL functions: the arguments are packed into one parameter buffer described
// by field descriptors, as the engine's function hook expects them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_hooks.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/sql/engine_functions.h"
#include "dbengine/sql/evaluator_functions.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

constexpr std::size_t kMaxParameterName = 60;
constexpr std::int32_t kParameterCapacity = 1023;

// The second argument, column Qty of table Orders, is named "Orders_Qty_2"; a constant there is
// "Param_2". The number keeps equal columns apart, but it comes last, so the cut to 60 characters
// can remove it.
std::string ParameterName(const TExpToken& argument, std::size_t number) {
  std::string name = argument.Kind == kKindColumn
                         ? argument.TableQualifier + "_" + argument.ColumnName + "_" +
                               std::to_string(number)
                         : "Param_" + std::to_string(number);
  if (name.size() > kMaxParameterName) name.resize(kMaxParameterName);
  return name;
}

// A string is present only when text remains once trailing blanks are cut (fixed-length
// strings keep theirs); any other value when it is not NULL.
std::size_t PresentLength(const TExpToken& argument, bool& present) {
  present = argument.IsNull == 0;
  if (argument.DataType != kDataTypeString || argument.IsLongString()) return 0;
  std::string_view text = NodeText(argument);
  if (argument.SubType != kSubTypeFixedChar) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  // A string of blanks counts as absent unless it is of the fixed-length subtype: "ab  " gives
  // length 2 and present, "   " gives 0 and absent.
  present = present && !text.empty();
  return text.size();
}

}  // namespace

// Works in two passes over the arguments: the first evaluates them all, the second packs them. The
// buffer's size depends on the evaluated values, so packing cannot start earlier.
void EvaluateCustomFunction(TExpToken& node, const TEvaluationContext& context) {
  // The lookup result stays in the node, so later evaluations skip the search by name.
  if (node.FunctionInfo == nullptr) node.FunctionInfo = FindEngineFunction(node.Text);
  TEngineInstance* instance = GetEngineInstance();
  if (node.FunctionInfo == nullptr || instance == nullptr) {
    SetNull(node);
    return;
  }
  // The count comes from the function's declaration, not from the call. A call that lacks a
  // declared argument gives NULL without reaching the function.
  const std::size_t count = node.FunctionInfo->Arguments.size();
  std::vector<TExpToken*> arguments;
  for (std::size_t i = 0; i < count; ++i) {
    TExpToken* argument = EvaluatedArgument(node, static_cast<std::int32_t>(i), context);
    if (argument == nullptr) {
      SetNull(node);
      return;
    }
    arguments.push_back(argument);
  }
  // Presence byte and value per parameter, then the bytes of the referenced long values.
  std::size_t fixed_size = 0;
  for (const TExpToken* argument : arguments) {
    fixed_size += static_cast<std::size_t>(std::max(argument->GetValueSize(), 0)) + 1;
  }
  // With value sizes 4 and 11, the parameter blocks start at 0 and 5 and the fixed part is 17
  // bytes; referenced bytes follow from position 17.
  std::size_t total = fixed_size;
  for (const TExpToken* argument : arguments) total += argument->ReferencedBytes().size();
  // The zero fill matters: bytes that no step below writes reach the function as zeros.
  std::vector<std::uint8_t> parameters(total, 0);
  std::vector<TFieldDescriptor> descriptors(count);
  std::size_t offset = 0;
  std::size_t data_position = fixed_size;
  for (std::size_t i = 0; i < count; ++i) {
    const TExpToken& argument = *arguments[i];
    TFieldDescriptor& field = descriptors[i];
    field.FieldNumber = static_cast<std::uint16_t>(i + 1);
    field.Name = ParameterName(argument, i + 1);
    field.DataType = argument.GetValueType();
    field.SubType = argument.GetValueSubType();
    field.Size = static_cast<std::uint16_t>(argument.GetValueSize());
    field.Scale = argument.Scale;
    // The offset points at the presence byte; the value starts one byte after it.
    field.Offset = static_cast<std::uint16_t>(offset);
    bool present = false;
    const std::size_t text_length = PresentLength(argument, present);
    parameters[offset] = present ? 1 : 0;
    const std::span<std::uint8_t> value(parameters.data() + offset + 1,
                                        static_cast<std::size_t>(argument.GetValueSize()));
    // The argument is told where its referenced bytes will lie, so this position must match the
    // copy below and advance only after it.
    argument.GetValue(value, static_cast<std::uint32_t>(data_position));
    // An argument that is all blanks ends as zero bytes with its presence byte 0. Long strings are
    // left out, because their length was not measured.
    if (argument.DataType == kDataTypeString && !argument.IsLongString() &&
        text_length < value.size()) {
      std::fill(value.begin() + static_cast<std::ptrdiff_t>(text_length), value.end(),
                std::uint8_t{0});  // trailing blanks cut
    }
    const std::span<const std::uint8_t> referenced = argument.ReferencedBytes();
    std::copy(referenced.begin(), referenced.end(),
              parameters.begin() + static_cast<std::ptrdiff_t>(data_position));
    data_position += referenced.size();
    // One more than the value's size, for the presence byte, matching the sum that gave
    // fixed_size.
    offset += value.size() + 1;
  }
  // A copy is folded to upper case for the call; the node's own text keeps its spelling.
  std::string name = node.Text;
  UpperCaseLocale(0, name);
  try {
    TCustomFunctionResult result = instance->DataEngine().CallCustomFunction(
        name, static_cast<std::int32_t>(count), parameters.data(), kParameterCapacity,
        descriptors.data());
    if (!result.Block) {
      SetNull(node);
      return;
    }
    const std::vector<std::uint8_t>& block = *result.Block;
    // The result's size is the function's choice, so room is made before the copy.
    ReserveValue(node, static_cast<std::int32_t>(block.size()));
    std::copy(block.begin(), block.end(), node.Value.begin());
    node.IsNull = 0;
  } catch (...) {
    // A custom function's failure of any kind is a NULL result.
    SetNull(node);
  }
}

}  // namespace dbe
