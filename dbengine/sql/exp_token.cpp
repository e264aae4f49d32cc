/*
 * Implements the expression tree's node: its value buffer, its ownership of operands and
 * arguments, and its comparison with other nodes. DataSize is the size of the value, while the
 * buffer may be larger and grows through SetBufferSize. Assign copies a node's description and
 * value but not its children, which move separately through TakeOperands. When a value is written
 * to a record, short values are copied inline, while blobs and long strings leave an 8-byte
 * reference there and supply their content through ReferencedBytes.
 */
#include "dbengine/sql/exp_token.h"

#include <algorithm>
#include <cstring>

#include "dbengine/core/base/locale_text.h"

namespace dbe {
namespace {

// Moves the node's operands and non-null argument entries onto the stack of nodes to free.
void DetachChildren(TExpToken& node, std::vector<std::unique_ptr<TExpToken>>& pending) {
  // Ownership moves to the stack, so a node popped from it has no children left and its own
  // destructor goes no deeper.
  if (node.Left) pending.push_back(std::move(node.Left));
  if (node.Right) pending.push_back(std::move(node.Right));
  for (std::unique_ptr<TExpToken>& argument : node.Arguments) {
    if (argument) pending.push_back(std::move(argument));
  }
  node.Arguments.clear();
}

// ANSI comparison ignoring case: the code page's upper case of both, then byte order.
bool SameTextAnsi(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  std::string upper_a = a;
  std::string upper_b = b;
  UpperCaseLocale(0, upper_a);
  UpperCaseLocale(0, upper_b);
  return upper_a == upper_b;
}

// Counted in characters without the terminator.
constexpr std::int32_t kLongStringLimit = 512;
constexpr std::int32_t kBlobReferenceSize = 8;

}  // namespace

TExpToken::TExpToken() { SetBufferSize(kSmallBufferSize); }

// Tears the subtree down from an explicit stack: a left-deep chain of thousands of operators
// would otherwise free itself by one recursion level per node.
TExpToken::~TExpToken() {
  std::vector<std::unique_ptr<TExpToken>> pending;
  DetachChildren(*this, pending);
  while (!pending.empty()) {
    std::unique_ptr<TExpToken> node = std::move(pending.back());
    pending.pop_back();
    DetachChildren(*node, pending);
  }
}

// A positive size only ever grows the buffer, to at least kSmallBufferSize, so bytes beyond the
// value may be left from earlier use. Zero or less releases it.
void TExpToken::SetBufferSize(std::int32_t size) {
  if (size <= 0) {
    Value.Release();
    return;
  }
  const auto wanted = static_cast<std::size_t>(std::max(size, kSmallBufferSize));
  if (wanted > Value.size()) Value.Resize(wanted);
}

void TExpToken::SetDataSize(std::int32_t size) {
  if (size == DataSize) return;
  SetBufferSize(size);
  DataSize = size;
}

// Copies this one node; Left, Right and Arguments stay as they are. Parent is copied too, so the
// copy refers to the source's parent.
void TExpToken::Assign(const TExpToken& source) {
  if (&source == this) return;
  Text = source.Text;
  Kind = source.Kind;
  Code = source.Code;
  OptimizeLevel = source.OptimizeLevel;
  RowEstimate = source.RowEstimate;
  CostEstimate = source.CostEstimate;
  ChainDepth = source.ChainDepth;
  ColumnName = source.ColumnName;
  FieldNo = source.FieldNo;
  TableQualifier = source.TableQualifier;
  SourceTable = source.SourceTable;
  OwnerQuery = source.OwnerQuery;
  PartialLength = source.PartialLength;
  CaseInsensitive = source.CaseInsensitive;
  Reserved = source.Reserved;
  Parent = source.Parent;
  AssignValue(source);
}

// The children this node held are freed. The source must not be one of them: assigning Left would
// destroy it before its Right is read.
void TExpToken::TakeOperands(TExpToken& source) {
  if (&source == this) return;
  Left = std::move(source.Left);
  Right = std::move(source.Right);
  Arguments = std::move(source.Arguments);
  source.Arguments.clear();
}

void TExpToken::AssignValue(const TExpToken& source) {
  if (&source == this) return;
  // The buffer is sized first because the copy below does not check the destination's room.
  SetBufferSize(source.BufferSize());
  std::copy(source.Value.begin(), source.Value.end(), Value.begin());
  IsNull = source.IsNull;
  ValueConverted = source.ValueConverted;
  DataType = source.DataType;
  SubType = source.SubType;
  DataSize = source.DataSize;
  Scale = source.Scale;
}

TExpToken* TExpToken::GetArgument(std::int32_t index) const {
  if (index < 0 || index >= ArgumentCount()) return nullptr;
  return Arguments[static_cast<std::size_t>(index)].get();
}

std::unique_ptr<TExpToken> TExpToken::SetArgument(std::int32_t index,
                                                  std::unique_ptr<TExpToken> node) {
  // A refused node goes back to the caller; otherwise the caller receives the entry that was
  // displaced, or null. Setting index 2 in an empty list makes three entries, the first two null.
  if (index < 0) return node;
  if (index >= ArgumentCount()) Arguments.resize(static_cast<std::size_t>(index) + 1);
  std::unique_ptr<TExpToken>& entry = Arguments[static_cast<std::size_t>(index)];
  std::swap(entry, node);
  return node;
}

// Compares this node alone, not its operands or arguments, so a comparison of whole trees has to
// visit those itself.
bool TExpToken::IsSame(const TExpToken& other) const {
  if (Kind != other.Kind || Code != other.Code || PartialLength != other.PartialLength ||
      CaseInsensitive != other.CaseInsensitive || Reserved != other.Reserved ||
      DataType != other.DataType || SubType != other.SubType || DataSize != other.DataSize ||
      Scale != other.Scale) {
    return false;
  }
  if (!SameTextAnsi(ColumnName, other.ColumnName) ||
      !SameTextAnsi(TableQualifier, other.TableQualifier)) {
    return false;
  }
  // Only a constant is defined by its value; for other kinds the buffer is ignored. Constants are
  // compared byte by byte, so floats 0.0 and -0.0 differ.
  if (Kind != kKindConstant) return true;
  if (IsNull != other.IsNull) return false;
  // DataSize never exceeds the buffer when it is set through SetDataSize; the clamp keeps a
  // directly written size from reading past it.
  const std::size_t count = std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(DataSize, 0)), Value.size(), other.Value.size()});
  return count == 0 || std::memcmp(Value.data(), other.Value.data(), count) == 0;
}

bool TExpToken::IsLongString() const {
  // DataSize includes the terminator: 513 is still an inline string of 512 characters, while 514
  // is long.
  return DataType == kDataTypeString && DataSize - 1 > kLongStringLimit;
}

TFieldDataType TExpToken::GetValueType() const {
  return IsLongString() ? kDataTypeBlob : DataType;
}

TFieldSubType TExpToken::GetValueSubType() const {
  return IsLongString() ? kSubTypeMemo : SubType;
}

std::int32_t TExpToken::GetValueSize() const {
  return IsLongString() || DataType == kDataTypeBlob ? kBlobReferenceSize : DataSize;
}

// The span points into this node's buffer and is valid only until that is resized or released.
// Inline values give an empty span.
std::span<const std::uint8_t> TExpToken::ReferencedBytes() const {
  if (!IsLongString() && DataType != kDataTypeBlob) return {};
  // A memo leaves out its terminator, so a DataSize of 601 gives 600 bytes.
  const std::int32_t length = SubType == kSubTypeMemo ? DataSize - 1 : DataSize;
  const std::size_t count =
      std::min(static_cast<std::size_t>(std::max(length, 0)), Value.size());
  return std::span<const std::uint8_t>(Value.data(), count);
}

// The destination must hold at least GetValueSize() bytes, as nothing here checks its size.
void TExpToken::GetValue(std::span<std::uint8_t> destination,
                         std::uint32_t data_position) const {
  if (IsLongString() || DataType == kDataTypeBlob) {
    const auto length = static_cast<std::uint32_t>(ReferencedBytes().size());
    for (std::size_t i = 0; i < 4; ++i) {
      // Length and position are written with the low byte first, whatever the machine's order: a
      // length of 600 becomes 58 02 00 00 in hexadecimal.
      destination[i] = static_cast<std::uint8_t>(length >> (8 * i));
      destination[4 + i] = static_cast<std::uint8_t>(data_position >> (8 * i));
    }
    return;
  }
  const std::size_t count = static_cast<std::size_t>(std::max(DataSize, 0));
  const std::size_t copied = std::min(count, Value.size());
  std::copy_n(Value.begin(), copied, destination.begin());
  // When the buffer is shorter than DataSize the rest is zeroed, so the full width is always
  // written.
  std::fill_n(destination.begin() + static_cast<std::ptrdiff_t>(copied), count - copied,
              std::uint8_t{0});
}

bool IsCaseFunction(const TExpToken* node) {
  return node != nullptr && node->Kind == kKindFunction &&
         (node->Code == kCodeUpper || node->Code == kCodeLower);
}

bool IsCaseFunctionOfColumn(const TExpToken* node) {
  if (!IsCaseFunction(node) || node->ArgumentCount() != 1) return false;
  const TExpToken* argument = node->GetArgument(0);
  return argument != nullptr && argument->Kind == kKindColumn;
}

bool IsTextSearchCall(const TExpToken* node) {
  return node != nullptr && node->Kind == kKindFunction && node->Code == kCodeTextSearch;
}

}  // namespace dbe
