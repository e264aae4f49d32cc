#include "dbengine/core/btree/key_layout.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/record_prefix.h"
#include "dbengine/core/textindex/text_index_key.h"
#include "dbengine/core/values/key_encoding.h"
#include "dbengine/core/values/value_bytes.h"

namespace dbe {
namespace {

// The text index's key as the text index lays it out: a prefix, the word, the reference part.
constexpr auto kTextKeyPrefixBytes = static_cast<std::int32_t>(kTextKeyWordOffset);
constexpr auto kTextKeyWordLength = static_cast<std::int32_t>(kTextKeyWordBytes);

// The definition a key field number names: a table field or one of the system fields; nullptr
// for none.
const TFieldDescriptor* KeyFieldDefinition(std::uint16_t number,
                                           std::span<const TFieldDescriptor> fields) {
  static const TFieldDescriptor record_id = RecordIDDescriptor();
  static const TFieldDescriptor record_hash = RecordHashDescriptor();
  if (number == kRecordIDFieldNumber) return &record_id;
  if (number == kRecordHashFieldNumber) return &record_hash;
  if (number == 0 || number > fields.size()) return nullptr;
  return &fields[number - 1];
}

// The field's value, after its NULL byte (system fields have none), ends inside the record.
bool ValueInRecord(const TFieldDescriptor& field, bool is_system, std::int32_t record_size) {
  const std::int32_t value_offset = field.Offset + (is_system ? 0 : 1);
  return value_offset + field.PhysicalSize <= record_size;
}

// What follows a text's terminator in its key image: zero in every stored key. A range bound
// marks "just after this text" with a byte below 0x80 there and "just before it" with one from
// 0x80 on: read as signed, they sort on either side of every key equal to the text.
int MarkAfterText(const std::uint8_t* p, std::int32_t n) {
  const std::uint8_t* end = p + n;
  const std::uint8_t* at = std::find(p, end, std::uint8_t{0});
  at = std::find_if(at, end, [](std::uint8_t byte) { return byte != 0; });
  return at == end ? 0 : static_cast<std::int8_t>(*at);
}

int CompareText(std::uint32_t locale, const std::uint8_t* a, const std::uint8_t* b,
                std::int32_t n) {
  if (n <= 0) return 0;
  const auto text = [n](const std::uint8_t* p) {
    return std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
  };
  const int order = CompareLocaleText(locale, text(a), text(b), false, n);
  if (order != 0) return order;
  // Texts the locale holds equal are the same key, whatever their bytes.
  const int mark_a = MarkAfterText(a, n);
  const int mark_b = MarkAfterText(b, n);
  return (mark_a > mark_b) - (mark_a < mark_b);
}

// What of a field's definition makes its key image: its place, type and widths. Texts (name,
// description, limits) never reach a key, so a layout keeps none and a kept layout is compared
// without them on every write.
template <typename Field>
auto KeyShapeParts(Field& field) {
  return std::tie(field.FieldNumber, field.DataType, field.SubType, field.Size, field.Scale,
                  field.PhysicalSize, field.StoredScale, field.Offset);
}

TFieldDescriptor KeyShapeOf(const TFieldDescriptor& field) {
  TFieldDescriptor shape;
  KeyShapeParts(shape) = KeyShapeParts(field);
  return shape;
}

bool SameKeyShape(const TFieldDescriptor& field, const TFieldDescriptor& shape) {
  return KeyShapeParts(field) == KeyShapeParts(shape);
}

// The step for a field whose image starts after the presence byte at key_at.
TKeyStep StepOf(const TKeyField& field, std::size_t field_index, std::int32_t key_at) {
  using TKind = TKeyStep::TKind;
  const TFieldDescriptor& definition = field.Field;
  TKeyStep step;
  step.HasNullByte = !field.IsSystem;
  step.NullAt = definition.Offset;
  step.ValueAt = static_cast<std::uint16_t>(definition.Offset + (field.IsSystem ? 0 : 1));
  step.KeyAt = static_cast<std::uint16_t>(key_at);
  step.Width = static_cast<std::uint16_t>(field.KeyWidth);
  step.FieldIndex = static_cast<std::uint16_t>(field_index);
  // A fixed kind only where the value's width is its type's own; other widths keep the
  // definition's rule, errors included.
  const auto fixed = [&](TKind kind, std::int32_t size) {
    return definition.PhysicalSize == size && field.KeyWidth == size ? kind : TKind::kByField;
  };
  switch (definition.DataType) {
    case kDataTypeDate:
    case kDataTypeInteger:
    case kDataTypeTime:
      step.Kind = fixed(TKind::kInt32, 4);
      break;
    case kDataTypeSmallInt:
      step.Kind = fixed(TKind::kInt16, 2);
      break;
    case kDataTypeBoolean:
    case kDataTypeWord:
      step.Kind = fixed(TKind::kUInt16, 2);
      break;
    case kDataTypeLargeInt:
      step.Kind = fixed(TKind::kInt64, 8);
      break;
    case kDataTypeFloat:
    case kDataTypeTimestamp:
      step.Kind = fixed(TKind::kFloat, 8);
      break;
    case kDataTypeString:
    case kDataTypeBcd:
      step.Kind = TKind::kByField;
      break;
    default:
      step.Kind = fixed(TKind::kCopy, definition.PhysicalSize);
      break;
  }
  return step;
}

// The image of a step of a fixed kind at image, from the value at value.
void WriteFixedImage(const TKeyStep& step, const std::uint8_t* value, std::uint8_t* image) {
  using TKind = TKeyStep::TKind;
  const std::span<const std::uint8_t> in(value, step.Width);
  const std::span<std::uint8_t> out(image, step.Width);
  switch (step.Kind) {
    case TKind::kInt32:
      EncodeInt32Key(ReadInt32LE(std::span(value, 4)), std::span(image, 4));
      break;
    case TKind::kInt16:
      EncodeSmallIntKey(ReadInt16LE(in), out);
      break;
    case TKind::kUInt16:
      EncodeWordKey(ReadUInt16LE(in), out);
      break;
    case TKind::kInt64:
      EncodeInt64Key(ReadInt64LE(in), out);
      break;
    case TKind::kFloat:
      EncodeFloatKey(ReadDoubleLE(in), out);
      break;
    case TKind::kCopy:
      std::memcpy(image, value, step.Width);
      break;
    case TKind::kByField:
      break;
  }
}

}  // namespace

std::optional<TKeyLayout> TKeyLayout::Make(std::int32_t index_number,
                                           const TIndexDescriptor& index,
                                           std::span<const TFieldDescriptor> fields,
                                           std::int32_t record_size, std::uint32_t locale) {
  TKeyLayout layout;
  layout.index_number_ = index_number;
  layout.key_size_ = index.KeySize;
  layout.unique_ = index.Unique;
  layout.case_insensitive_ = index.CaseInsensitive;
  layout.locale_ = locale;
  if (layout.IsTextIndex()) {
    if (index.KeySize != kTextIndexKeySize) return std::nullopt;
    return layout;
  }
  std::int32_t width = 0;
  for (std::int32_t i = 0; i < index.FieldCount && i < kMaxIndexFields; ++i) {
    const TFieldDescriptor* field = KeyFieldDefinition(index.FieldNumbers[i], fields);
    if (field == nullptr || field->DataType == kDataTypeBlob) return std::nullopt;
    TKeyField& key_field = layout.fields_.emplace_back();
    key_field.Field = KeyShapeOf(*field);
    key_field.KeyWidth = GetKeySize(field->DataType, field->PhysicalSize);
    key_field.Descending = index.DescendingFields[i];
    key_field.IsString = field->DataType == kDataTypeString;
    key_field.IsSystem = field->FieldNumber == kRecordIDFieldNumber ||
                         field->FieldNumber == kRecordHashFieldNumber;
    if (key_field.KeyWidth <= 0 || !ValueInRecord(*field, key_field.IsSystem, record_size)) {
      return std::nullopt;
    }
    width += key_field.KeyWidth + 1;
  }
  if (!index.Unique) width += 4;
  if (layout.fields_.empty() || width != index.KeySize) return std::nullopt;
  std::int32_t key_at = 0;
  layout.record_reach_ = layout.unique_ ? 0 : kRecordIDAt + 4;
  for (std::size_t i = 0; i < layout.fields_.size(); ++i) {
    const TKeyStep& step = layout.steps_.emplace_back(StepOf(layout.fields_[i], i, key_at));
    key_at += step.Width + 1;
    const std::size_t value_end = step.ValueAt + layout.fields_[i].Field.PhysicalSize;
    layout.record_reach_ = std::max(layout.record_reach_, value_end);
  }
  layout.int32_steps_only_ = std::ranges::all_of(layout.steps_, [](const TKeyStep& step) {
    return step.Kind == TKeyStep::TKind::kInt32;
  });
  layout.plain_bytes_ = std::ranges::none_of(layout.fields_, [&layout](const TKeyField& field) {
    return field.Descending || (layout.locale_ != 0 && field.IsString);
  });
  return layout;
}

bool TKeyLayout::Fits(std::int32_t index_number, const TIndexDescriptor& index,
                      std::span<const TFieldDescriptor> fields, std::int32_t record_size,
                      std::uint32_t locale) const {
  if (index_number != index_number_ || locale != locale_ || index.KeySize != key_size_ ||
      index.Unique != unique_ || index.CaseInsensitive != case_insensitive_) {
    return false;
  }
  if (IsTextIndex()) return true;
  const auto count = static_cast<std::size_t>(std::min<std::int32_t>(index.FieldCount,
                                                                     kMaxIndexFields));
  if (count != fields_.size()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const TKeyField& key_field = fields_[i];
    if (key_field.Descending != index.DescendingFields[i]) return false;
    const TFieldDescriptor* field = KeyFieldDefinition(index.FieldNumbers[i], fields);
    if (field == nullptr || !SameKeyShape(*field, key_field.Field)) return false;
    if (!ValueInRecord(key_field.Field, key_field.IsSystem, record_size)) return false;
  }
  return true;
}

bool TKeyLayout::IsTextIndex() const { return index_number_ == kTextIndexEntry; }

int TKeyLayout::CompareKeysByField(const std::uint8_t* a, const std::uint8_t* b,
                                   std::int32_t length) const {
  if (IsTextIndex()) return CompareTextIndexKeys(a, b, length);
  std::int32_t position = 0;
  for (const TKeyField& field : fields_) {
    if (position >= length) return 0;
    const std::int32_t left = length - position;
    int result = 0;
    if (locale_ != 0 && field.IsString) {
      // The presence byte follows the field's direction too, so that NULLs sit at the same
      // end of a descending field whatever the table's locale.
      result = CompareBytes(a + position, b + position, 1, field.Descending);
      if (result == 0) {
        result = CompareText(locale_, a + position + 1, b + position + 1,
                             std::min(field.KeyWidth, left - 1));
        if (field.Descending) result = -result;
      }
    } else {
      result = CompareBytes(a + position, b + position, std::min(field.KeyWidth + 1, left),
                            field.Descending);
    }
    if (result != 0) return result;
    position += field.KeyWidth + 1;
  }
  // The RecordID suffix of an index that is not unique always ascends.
  if (position < length) return CompareBytes(a + position, b + position, length - position, false);
  return 0;
}

int TKeyLayout::CompareTextIndexKeys(const std::uint8_t* a, const std::uint8_t* b,
                                     std::int32_t length) const {
  int result = CompareBytes(a, b, std::min(length, kTextKeyPrefixBytes), false);
  if (result != 0 || length <= kTextKeyPrefixBytes) return result;
  result = CompareText(locale_, a + kTextKeyPrefixBytes, b + kTextKeyPrefixBytes,
                       std::min(length - kTextKeyPrefixBytes, kTextKeyWordLength));
  constexpr std::int32_t kTailOffset = kTextKeyPrefixBytes + kTextKeyWordLength;
  if (result != 0 || length <= kTailOffset) return result;
  return CompareBytes(a + kTailOffset, b + kTailOffset, length - kTailOffset, false);
}

void TKeyLayout::BuildKey(std::span<const std::uint8_t> record, std::span<std::uint8_t> key) const {
  if (IsTextIndex() || key.size() < static_cast<std::size_t>(key_size_) ||
      record.size() < record_reach_) {
    throw std::logic_error("BuildKey: no record key for this index");
  }
  if (!int32_steps_only_) return BuildKeyBySteps(record, key);
  // Keys of integers only, the commonest: nothing here calls out, so every write's keys are
  // built without a stack frame.
  const std::uint8_t* const in = record.data();
  std::uint8_t* const out = key.data();
  for (const TKeyStep& step : steps_) {
    std::uint8_t* const at = out + step.KeyAt;
    if (step.HasNullByte && in[step.NullAt] == 0) {
      std::memset(at, 0, 5);
    } else {
      at[0] = 1;
      EncodeInt32Key(ReadInt32LE(std::span(in + step.ValueAt, 4)), std::span(at + 1, 4));
    }
  }
  if (!unique_) {
    EncodeInt32Key(ReadInt32LE(record.subspan(kRecordIDAt, 4)),
                   key.subspan(static_cast<std::size_t>(key_size_) - 4, 4));
  }
}

void TKeyLayout::BuildKeyBySteps(std::span<const std::uint8_t> record,
                                 std::span<std::uint8_t> key) const {
  // The steps' widths and the RecordID add up to the key size (Make): each part is written
  // whole where it lies, cleared first only where an encoding may leave bytes unwritten.
  const std::uint8_t* const in = record.data();
  std::uint8_t* const out = key.data();
  for (const TKeyStep& step : steps_) {
    std::uint8_t* const at = out + step.KeyAt;
    const bool present = !step.HasNullByte || in[step.NullAt] != 0;
    if (!present) {
      std::memset(at, 0, step.Width + 1u);
    } else if (step.Kind != TKeyStep::TKind::kByField) {
      at[0] = 1;
      WriteFixedImage(step, in + step.ValueAt, at + 1);
    } else {
      const TFieldDescriptor& definition = fields_[step.FieldIndex].Field;
      std::memset(at, 0, step.Width + 1u);
      FieldValueToKey(definition.DataType, definition.PhysicalSize,
                      record.subspan(step.ValueAt, definition.PhysicalSize),
                      std::span(at, step.Width + 1u), locale_, case_insensitive_);
      at[0] = 1;
    }
  }
  if (!unique_) {
    EncodeInt32Key(ReadInt32LE(record.subspan(kRecordIDAt, 4)),
                   key.subspan(static_cast<std::size_t>(key_size_) - 4, 4));
  }
}

bool TKeyLayout::SameKeyBytes(std::span<const std::uint8_t> a,
                              std::span<const std::uint8_t> b) const {
  if (IsTextIndex()) throw std::logic_error("SameKeyBytes: no record key for this index");
  const auto same = [&](std::size_t start, std::size_t size) {
    const std::uint8_t* x = a.subspan(start, size).data();
    const std::uint8_t* y = b.subspan(start, size).data();
    // Most key fields are a few bytes: 4 to 8 of them are two overlapping words, compared
    // in place without a call.
    if (size < 4 || size > 8) return std::memcmp(x, y, size) == 0;
    std::uint32_t x_head = 0, y_head = 0, x_tail = 0, y_tail = 0;
    std::memcpy(&x_head, x, 4);
    std::memcpy(&y_head, y, 4);
    std::memcpy(&x_tail, x + size - 4, 4);
    std::memcpy(&y_tail, y + size - 4, 4);
    return ((x_head ^ y_head) | (x_tail ^ y_tail)) == 0;
  };
  for (const TKeyField& field : fields_) {
    // The presence byte and the value; system fields have no presence byte.
    const std::size_t size = static_cast<std::size_t>(field.Field.PhysicalSize) +
                             (field.IsSystem ? 0u : 1u);
    if (!same(field.Field.Offset, size)) return false;
  }
  return unique_ || same(kRecordIDAt, 4);
}

void TKeyLayout::FillKey(std::span<std::uint8_t> key, std::int32_t from, bool lowest) const {
  const std::int32_t size = std::min<std::int32_t>(key_size_, static_cast<std::int32_t>(key.size()));
  std::int32_t field_start = 0;
  std::size_t field = 0;
  for (std::int32_t at = 0; at < size; ++at) {
    while (field < fields_.size() && at >= field_start + fields_[field].KeyWidth + 1) {
      field_start += fields_[field].KeyWidth + 1;
      ++field;
    }
    if (at < from) continue;
    // The RecordID suffix ascends; each key field follows its own direction.
    const bool descending = field < fields_.size() && fields_[field].Descending;
    key[static_cast<std::size_t>(at)] = (lowest != descending) ? 0x00 : 0xFF;
  }
}

}  // namespace dbe
