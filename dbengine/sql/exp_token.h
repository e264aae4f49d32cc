// TExpToken: one node of a filter or SQL expression tree, with its kind, operator or function
// code, result type and value buffer. A node owns its operands and argument entries; freeing a
// node frees its whole subtree (without recursion, so long operator chains cannot exhaust the
// stack). Other pointers in a node (parent, source table, query, source expression, function
// description) never own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/values/field_data_type.h"
#include "dbengine/sql/exp_token_codes.h"
#include "dbengine/sql/value_buffer.h"

namespace dbe {

class TSourceTable;

// A written tree or node record that does not hold what its lengths and counts say.
class EExpressionBufferCorrupt : public std::runtime_error {
 public:
  EExpressionBufferCorrupt() : std::runtime_error("Corrupt expression tree buffer") {}
};
struct TCustomFunctionInfo;

class TExpToken {
 public:
  // Every value up to this size is held in the node's own bytes.
  static constexpr std::int32_t kSmallBufferSize =
      static_cast<std::int32_t>(TValueBuffer::kInlineBytes);

  // A node with every field zero or empty and a zeroed buffer of kSmallBufferSize bytes.
  TExpToken();
  ~TExpToken();
  TExpToken(const TExpToken&) = delete;
  TExpToken& operator=(const TExpToken&) = delete;

  // Bytes currently allocated for Value.
  std::int32_t BufferSize() const { return static_cast<std::int32_t>(Value.size()); }

  // 1..kSmallBufferSize gives at least kSmallBufferSize bytes; a larger size grows a smaller
  // buffer. The buffer never shrinks (so the verifier and the evaluator can change DataSize
  // repeatedly without reallocating); 0 or less frees it. Growth zero-fills.
  void SetBufferSize(std::int32_t size);
  // Resizes the buffer for the size (SetBufferSize) and stores it, when it differs from DataSize.
  void SetDataSize(std::int32_t size);

  // Copies every field of the node itself (not the position, the source expression, the record
  // offsets and cursors or the function description) but none of its operands and arguments:
  // those have one owner. CopyExpressionTree copies them; TakeOperands moves them.
  void Assign(const TExpToken& source);
  // Moves Left, Right and the argument entries of the source into this node; the source is left
  // without operands and arguments.
  void TakeOperands(TExpToken& source);
  // Copies the value only: buffer, IsNull, ValueConverted, DataType, SubType, DataSize, Scale.
  void AssignValue(const TExpToken& source);

  std::int32_t ArgumentCount() const { return static_cast<std::int32_t>(Arguments.size()); }
  // The entry at the index (may be null); null for an index outside the entries.
  TExpToken* GetArgument(std::int32_t index) const;
  // Grows the entries to index + 1 (new entries null) when needed, then replaces the entry and
  // hands back the one it held. A negative index changes nothing and hands the node back.
  std::unique_ptr<TExpToken> SetArgument(std::int32_t index, std::unique_ptr<TExpToken> node);
  void AddArgument(std::unique_ptr<TExpToken> node) { Arguments.push_back(std::move(node)); }

  // Same kind, code, partial length, case flag, reserved byte, type, subtype, size and scale,
  // column name and qualifier equal ignoring case, and for constants the same NULL flag and
  // value bytes. Text, positions, bindings and operands are not compared.
  bool IsSame(const TExpToken& other) const;

  // How a value is handed to a custom function: a string longer than 512 characters travels as
  // a memo BLOB reference of 8 bytes, as a BLOB does.
  bool IsLongString() const;
  TFieldDataType GetValueType() const;
  TFieldSubType GetValueSubType() const;
  std::int32_t GetValueSize() const;
  // Writes GetValueSize bytes. A long string or BLOB is written as a reference: 4 bytes of
  // length (DataSize - 1 for a memo, else DataSize), then 4 bytes giving the position at which
  // the caller places the value's bytes in the same parameter buffer (a position rather than
  // the address, which does not fit 4 bytes here). Every other value is copied.
  // Requires: destination holds GetValueSize bytes.
  void GetValue(std::span<std::uint8_t> destination, std::uint32_t data_position) const;
  // The bytes a reference written by GetValue stands for (empty for a copied value).
  std::span<const std::uint8_t> ReferencedBytes() const;

  // The node as one record of a written tree: 19 items, each a 4-byte little-endian length and
  // that many bytes: Text, Kind, Code, OptimizeLevel, ColumnName, FieldNo (2), DataSize (4),
  // the value (DataSize bytes), IsNull, PartialLength (4), CaseInsensitive, the reserved byte,
  // DataType, SubType, Scale, LeftOffset (4), RightOffset (4), the argument count (4),
  // ArgumentsOffset (4). One-byte items are 1 byte long. Nothing else of the node travels.
  static constexpr std::int64_t kRecordOverhead = 111;
  std::int64_t GetRecordSize() const;
  // Appends the record at position, growing the buffer (zero-filled) as needed; returns the
  // position after it. Raises std::length_error past the 32-bit positions of the format.
  std::int32_t WriteRecord(std::vector<std::uint8_t>& buffer, std::int32_t position);
  // Reads the record at position into this node (the argument entries become that many null
  // entries); returns the position after it. Every length and count is checked against the
  // buffer: a damaged record raises EExpressionBufferCorrupt and leaves the node partly read.
  std::int32_t ReadRecord(std::span<const std::uint8_t> buffer, std::int32_t position);

  // Source text as written: operator, function word, literal, column with qualifier.
  std::string Text;
  TExpKind Kind = kKindNone;
  TExpCode Code = kCodeNone;
  // Filter optimizer annotations.
  std::uint8_t OptimizeLevel = 0;
  std::int32_t RowEstimate = 0;
  std::int64_t CostEstimate = 0;
  std::int32_t ChainDepth = 0;
  // Column name blanks trimmed, quotes and brackets removed; "*" for a star.
  std::string ColumnName;
  std::int16_t FieldNo = 0;  // 1-based bound field; 0 = unbound
  // Table name or alias before "." without folder and data-file extension.
  std::string TableQualifier;
  TSourceTable* SourceTable = nullptr;
  // The query object (statement query or filter cursor) current when the node was made; for
  // the column of an IN (SELECT ...) the nested query, which its parent query owns.
  void* OwnerQuery = nullptr;
  // Value buffer; its size is BufferSize.
  TValueBuffer Value;
  std::uint8_t IsNull = 0;
  std::uint8_t ValueConverted = 0;
  std::int32_t PartialLength = 0;  // leading characters compared; 0 = whole value
  std::uint8_t CaseInsensitive = 0;
  std::uint8_t Reserved = 0;  // travels with the node; nothing sets it
  TFieldDataType DataType = kDataTypeUnknown;
  TFieldSubType SubType = kSubTypeNone;
  std::int32_t DataSize = 0;  // strings: characters plus the terminating zero
  std::uint8_t Scale = 0;
  std::int32_t Line = 0;
  std::int32_t Column = 0;
  TExpToken* Parent = nullptr;  // set by the verifier
  std::unique_ptr<TExpToken> Left;   // also the operand of a unary node
  std::unique_ptr<TExpToken> Right;
  std::vector<std::unique_ptr<TExpToken>> Arguments;  // entries may be null
  // For a constant that join evaluation recomputes from an expression over another table.
  TExpToken* SourceExpression = nullptr;
  // Buffer positions in a written tree; 0 = none.
  std::int32_t LeftOffset = 0;
  std::int32_t RightOffset = 0;
  std::int32_t ArgumentsOffset = 0;
  std::int32_t WritePos = 0;
  std::int32_t ReadPos = 0;
  const TCustomFunctionInfo* FunctionInfo = nullptr;  // cached at the first evaluation
};

// Node tests of the reducer, the filter optimizer and SQL execution.
// A call of UPPER / UCASE or LOWER / LCASE.
bool IsCaseFunction(const TExpToken* node);
// Such a call with exactly one argument, a column.
bool IsCaseFunctionOfColumn(const TExpToken* node);
bool IsTextSearchCall(const TExpToken* node);

}  // namespace dbe
