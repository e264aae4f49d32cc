/*
 * Keeps a query's parameters in order and carries them between SQL text, the engine and streams.
 * ParseSQL cuts one statement at a time from a script, writes '?' for each parameter marker and
 * adds the named ones in the order they occur. ParamsToEngine then lays the values out as
 * descriptors, one shared buffer and a list of blobs; ToEngine turns that block into constant
 * nodes, and EngineToParams rebuilds parameters from it. Entries may repeat a name, and their
 * values are then resolved through the first entry of that name. Two stream layouts exist, with
 * their fields in different orders, so each reader fits only its own layout.
 */
#include "dbengine/components/query_params.h"
#include "dbengine/components/stream_values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/values/bcd_currency.h"
#include "dbengine/core/values/field_data_type.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/bcd.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/stream.h"
#include "dbengine/sql/exp_token.h"
#include "dbengine/sql/node_values.h"
#include "platform/classlib/message_text.h"

namespace dbc {
namespace {

// Text of 512 bytes still travels in its slot; 513 bytes go as a memo blob.
constexpr std::size_t kLongParamTextLimit = 512;
constexpr std::size_t kMaxParamNameLength = 60;
// Room for two 32-bit numbers, the blob's length and its index in the Blobs list. The contents
// stay outside the slot, so a large blob does not use up the 65535 bytes.
constexpr std::uint16_t kBlobParamSlotSize = 8;
constexpr std::uint8_t kParamBcdScale = 4;
constexpr std::size_t kMaxEngineParams = 1024;
// Slot offsets and the block's size are 16-bit numbers in the engine.
constexpr std::size_t kMaxEngineParamBytes = 65535;

// Takes an unsigned char because std::isalnum is undefined for negative values. Bytes 128 to 254
// count as part of a name, while 255 ends it.
bool IsNameChar(unsigned char c) {
  return std::isalnum(c) != 0 || c == '_' || c == '!' || c == '$' || c == '@' ||
         (c >= 128 && c <= 254);
}

bool IsBlobParamType(classlib::TFieldType type) {
  return type >= classlib::ftBlob && type <= classlib::ftTypedBinary;
}

}  // namespace

TLEDRAParams::TLEDRAParams(const TLEDRAParams& other) { *this = other; }

TLEDRAParams& TLEDRAParams::operator=(const TLEDRAParams& other) {
  // Without this test, clearing items_ would destroy the very entries about to be copied.
  if (this == &other) return *this;
  items_.clear();
  for (const auto& item : other.items_) {
    auto copy = std::make_unique<TLEDRAParam>(*item);
    // The copy must point at its new owner, or ParamRef would look its name up in the source
    // collection.
    copy->collection_ = this;
    items_.push_back(std::move(copy));
  }
  return *this;
}

TLEDRAParams::TLEDRAParams(TLEDRAParams&& other) noexcept { *this = std::move(other); }

TLEDRAParams& TLEDRAParams::operator=(TLEDRAParams&& other) noexcept {
  if (this == &other) return *this;
  items_ = std::move(other.items_);
  // The parameter objects stay where they are in memory and only their ownership moves, so each
  // one's link to its collection has to be turned to this one.
  for (auto& item : items_) item->collection_ = this;
  return *this;
}

// Repeated names are allowed. Entries are held by pointer, so the returned reference stays good
// while more are added, until the entry itself is removed.
TLEDRAParam& TLEDRAParams::Add(const std::string& name) {
  items_.push_back(std::make_unique<TLEDRAParam>(this));
  items_.back()->Name = name;
  return *items_.back();
}

// Returns the first match in order, ignoring case. ParamRef depends on that "first" to settle
// which of several entries with one name holds the value.
TLEDRAParam* TLEDRAParams::FindParam(const std::string& name) const {
  for (const auto& param : items_) {
    if (dbe::CompareIgnoreCase(param->Name, name) == 0) return param.get();
  }
  return nullptr;
}

TLEDRAParam& TLEDRAParams::ParamByName(const std::string& name) const {
  TLEDRAParam* param = FindParam(name);
  if (param == nullptr) classlib::DatabaseError("Parameter '%s' not found", {name});
  return *param;
}

// Matches by name, not by position. Source entries with no counterpart are skipped, and targets
// that no source names keep their values. A matched target also takes over the source's spelling
// of the name.
void TLEDRAParams::AssignValues(const TLEDRAParams& other) {
  for (const auto& source : other.items_) {
    TLEDRAParam* target = FindParam(source->Name);
    if (target != nullptr) target->Assign(*source);
  }
}

// Order counts: the same parameters in a different order are not equal.
bool TLEDRAParams::IsEqual(const TLEDRAParams& other) const {
  if (items_.size() != other.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]->IsEqual(*other.items_[i])) return false;
  }
  return true;
}

// Works in two passes: the first checks types and fixes every size and offset, the second fills
// the buffer. Each slot is one flag byte followed by the value. An integer and the string "abc"
// give offsets 0 and 5 with sizes 4 and 4, so the block is 10 bytes long.
TEngineParams TLEDRAParams::ParamsToEngine() const {
  if (items_.size() > kMaxEngineParams) {
    classlib::DatabaseError("Too many parameters: %s given, at most 1024 allowed",
                            {std::to_string(items_.size())});
  }
  TEngineParams engine;
  std::vector<bool> as_blob;
  // Counted wide: the engine's block addresses its slots with 16-bit offsets, so a set past
  // that is refused below rather than wrapped.
  std::size_t total = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // Type and value come from the shared entry, while number and name come from this one, so a
    // repeated name still gets a slot for each '?'.
    const TLEDRAParam& param = items_[i]->ParamRef();
    const classlib::TFieldType type = param.DataType();
    dbe::TFieldDescriptor descriptor;
    descriptor.FieldNumber = static_cast<std::uint16_t>(i + 1);
    descriptor.Name = items_[i]->Name.substr(0, kMaxParamNameLength);
    descriptor.DataType = dbe::FieldTypeToDataType[type];
    descriptor.SubType = dbe::FieldTypeToSubType[type];
    if (descriptor.DataType == dbe::kDataTypeUnknown) {
      classlib::DatabaseError("No parameter type for parameter '%s'", {items_[i]->Name});
    }
    const bool long_text =
        (type == classlib::ftString || type == classlib::ftFixedChar ||
         type == classlib::ftWideString) &&
        !param.IsNull() && param.AsString().size() > kLongParamTextLimit;
    // Only the descriptor turns into a blob; the parameter keeps its own type. That is why the
    // second pass goes by as_blob and not by the parameter's type.
    if (long_text) {
      descriptor.DataType = dbe::kDataTypeBlob;
      descriptor.SubType = dbe::kSubTypeMemo;
    } else if (IsBlobParamType(type)) {
      descriptor.DataType = dbe::kDataTypeBlob;
    }
    const bool blob = descriptor.DataType == dbe::kDataTypeBlob;
    const std::size_t size =
        blob ? kBlobParamSlotSize : static_cast<std::size_t>(std::max(param.GetDataSize(), 0));
    // The extra 1 is the flag byte. Testing before the casts below ensures that both size and
    // offset fit in 16 bits.
    if (total + size + 1 > kMaxEngineParamBytes) {
      classlib::DatabaseError(
          "Parameter values too large: '%s' ends past the 65535 bytes a statement takes",
          {items_[i]->Name});
    }
    descriptor.Size = static_cast<std::uint16_t>(size);
    if (type == classlib::ftBCD) descriptor.Scale = kParamBcdScale;
    descriptor.Offset = static_cast<std::uint16_t>(total);
    total += size + 1;
    engine.Descriptors.push_back(std::move(descriptor));
    as_blob.push_back(blob);
  }
  // Zero in a flag byte means NULL, so the second pass can skip a null parameter and leave its
  // slot untouched.
  engine.Buffer.assign(total, 0);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const TLEDRAParam& param = items_[i]->ParamRef();
    const dbe::TFieldDescriptor& descriptor = engine.Descriptors[i];
    if (param.IsNull()) continue;
    // A string that is blank once trailing blanks are cut stands for NULL.
    if (descriptor.DataType == dbe::kDataTypeString &&
        descriptor.SubType != dbe::kSubTypeFixedChar &&
        param.AsString().find_last_not_of(' ') == std::string::npos) {
      continue;
    }
    // Covers the flag byte and the value, hence Size + 1.
    const std::span<std::uint8_t> slot =
        std::span(engine.Buffer).subspan(descriptor.Offset, descriptor.Size + 1u);
    slot[0] = 1;
    if (as_blob[i]) {
      engine.Blobs.push_back(param.AsString());
      // Length at slot byte 1, index at byte 5. Readers take the value without its flag byte, so
      // they find the index at offset 4. Null blobs add nothing to Blobs, so the index can be
      // lower than the parameter's position.
      dbe::WriteInt32LE(static_cast<std::int32_t>(engine.Blobs.back().size()), slot.subspan(1));
      dbe::WriteInt32LE(static_cast<std::int32_t>(engine.Blobs.size() - 1), slot.subspan(5));
    } else {
      param.GetData(slot.subspan(1));
    }
  }
  return engine;
}

// Replaces the present contents. A repeated name is added again, but its type and value go to the
// first entry of that name, so the last slot read decides them.
void TLEDRAParams::EngineToParams(const TEngineParams& engine) {
  Clear();
  for (const dbe::TFieldDescriptor& descriptor : engine.Descriptors) {
    TLEDRAParam& param = Add(descriptor.Name);
    param.SetDataType(dbe::FieldTypeOf(descriptor.DataType, descriptor.SubType));
    const std::size_t end = std::size_t{descriptor.Offset} + descriptor.Size + 1;
    // A slot that would run past the buffer is treated like one whose flag is 0: the parameter
    // stays, with its type and no value.
    if (end > engine.Buffer.size() || engine.Buffer[descriptor.Offset] == 0) {
      param.Clear();
      continue;
    }
    const std::span<const std::uint8_t> value =
        std::span(engine.Buffer).subspan(descriptor.Offset + 1u, descriptor.Size);
    if (descriptor.DataType == dbe::kDataTypeBlob) {
      // A negative index turns into a huge unsigned number, so the single test below catches it
      // too.
      const auto index = static_cast<std::size_t>(dbe::ReadInt32LE(value.subspan(4)));
      if (index >= engine.Blobs.size()) {
        param.Clear();
        continue;
      }
      // SetValue keeps the type derived from the descriptor, whereas SetData would turn the blob
      // types other than memo into ftBlob.
      param.SetValue(classlib::TVariant(engine.Blobs[index]));
    } else {
      param.SetData(value);
    }
  }
}

// Builds one constant node for each parameter, in order, out of the block ParamsToEngine lays out.
std::vector<std::unique_ptr<dbe::TExpToken>> TLEDRAParams::ToEngine() const {
  const TEngineParams engine = ParamsToEngine();
  std::vector<std::unique_ptr<dbe::TExpToken>> nodes;
  for (const dbe::TFieldDescriptor& descriptor : engine.Descriptors) {
    auto node = std::make_unique<dbe::TExpToken>();
    node->Kind = dbe::kKindConstant;
    node->DataType = descriptor.DataType;
    node->SubType = descriptor.SubType;
    node->Scale = descriptor.Scale;
    const std::span<const std::uint8_t> value =
        std::span(engine.Buffer).subspan(descriptor.Offset + 1u, descriptor.Size);
    if (engine.Buffer[descriptor.Offset] == 0) {
      // A null node still gets a size of at least 1, since a slot can have size 0.
      node->SetDataSize(descriptor.Size == 0 ? 1 : descriptor.Size);
      node->IsNull = 1;
    } else if (descriptor.DataType == dbe::kDataTypeBlob) {
      const std::string& text = engine.Blobs[static_cast<std::size_t>(dbe::ReadInt32LE(value.subspan(4)))];
      if (descriptor.SubType == dbe::kSubTypeMemo) {
        dbe::SetNodeText(*node, text);
        // Set again after the text, so the node ends as a memo blob whatever type SetNodeText
        // leaves on it.
        node->DataType = dbe::kDataTypeBlob;
        node->SubType = dbe::kSubTypeMemo;
      } else {
        node->SetDataSize(static_cast<std::int32_t>(text.size()));
        std::memcpy(node->Value.data(), text.data(), text.size());
      }
    } else if (descriptor.DataType == dbe::kDataTypeString) {
      const auto* begin = reinterpret_cast<const char*>(value.data());
      // The slot counts the closing zero, so the text is cut there before it goes into the node.
      dbe::SetNodeText(*node, std::string(begin, strnlen(begin, value.size())));
    } else if (descriptor.DataType == dbe::kDataTypeBcd) {
      // BCD values go into the node as currency with 4 decimals, the same scale the descriptor
      // carries.
      dbe::WriteCurrency(*node, dbe::BcdToCurrency(classlib::ReadBcd(value)), kParamBcdScale);
    } else {
      // Sized before the copy, which writes straight into the node's Value.
      node->SetDataSize(descriptor.Size);
      std::memcpy(node->Value.data(), value.data(), value.size());
    }
    nodes.push_back(std::move(node));
  }
  return nodes;
}

// Reads into a separate collection first, so an error halfway leaves this one as it was.
void TLEDRAParams::ReadData(classlib::TStream& stream) {
  TLEDRAParams read;
  read.AppendData(stream);
  *this = std::move(read);
}

void TLEDRAParams::AppendData(classlib::TStream& stream) {
  const auto count = ReadStreamInt32(stream);
  // Every parameter takes at least its name length, type, null and bound bytes.
  constexpr std::int64_t kLeastDataParamBytes = 4 + 1 + 1 + 1;
  // Refuses a count the rest of the stream cannot hold before any entry is added. With 20 bytes
  // left, 20 / 7 allows at most 2 parameters.
  if (count < 0 || count > (stream.Size() - stream.Position()) / kLeastDataParamBytes) {
    classlib::DatabaseError("Stream read error");
  }
  for (std::int32_t i = 0; i < count; ++i) {
    TLEDRAParam& param = Add(ReadStreamText(stream));
    const auto type = ReadStreamByte(stream);
    // Checked before the cast, so a byte outside the known types does not become a field type.
    if (type >= classlib::kFieldTypeCount) classlib::DatabaseError("Stream read error");
    param.SetDataType(static_cast<classlib::TFieldType>(type));
    if (type != classlib::ftUnknown) {
      const std::string bytes = ReadStreamText(stream);
      if (IsBlobParamType(param.DataType())) {
        param.SetValue(classlib::TVariant(bytes));
      } else if (!bytes.empty()) {
        // A value cut short would be read past its end; no bytes at all means no value.
        if (bytes.size() < static_cast<std::size_t>(param.GetDataSize())) {
          classlib::DatabaseError("Stream read error");
        }
        param.SetData(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      }
    }
    // In this layout the null byte follows the value, so a set byte overrides what was just read.
    if (ReadStreamByte(stream) != 0) param.SetValue(classlib::TVariant::Null());
    // Comes last because SetValue and SetData both set the bound flag themselves.
    param.SetBound(ReadStreamByte(stream) != 0);
  }
}

void TLEDRAParams::DefineProperties(classlib::TFiler& filer) {
  // Only a reader is registered for "Data", with no writer beside it. Loading the property
  // replaces the whole collection.
  filer.DefineBinaryProperty(
      "Data", [this](classlib::TStream& stream) { ReadData(stream); }, nullptr, false);
}


// Layout: the count, then for each parameter its name, type byte and bound byte; if bound, a null
// byte; if not null and of a known type, the value as text with its length. AppendCollection must
// read the fields in exactly this order.
void TLEDRAParams::WriteCollection(classlib::TStream& stream) const {
  WriteStreamInt32(stream, static_cast<std::int32_t>(items_.size()));
  for (const auto& item : items_) {
    const TLEDRAParam& param = *item;
    WriteStreamText(stream, param.Name);
    WriteStreamByte(stream, static_cast<std::uint8_t>(param.DataType()));
    WriteStreamByte(stream, param.Bound() ? 1 : 0);
    // The value goes with its parameter only once it was given.
    if (!param.Bound()) continue;
    WriteStreamByte(stream, param.IsNull() ? 1 : 0);
    if (param.IsNull() || param.DataType() == classlib::ftUnknown) continue;
    std::string bytes;
    // Blobs go out as their plain bytes. Other types use GetData's buffer form, so the string
    // "abc" is stored as 4 bytes including its zero.
    if (IsBlobParamType(param.DataType())) {
      bytes = param.AsString();
    } else {
      bytes.resize(static_cast<std::size_t>(param.GetDataSize()));
      param.GetData(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    }
    WriteStreamText(stream, bytes);
  }
}

// As in ReadData, the present parameters are replaced only after the whole stream has been read.
void TLEDRAParams::ReadCollection(classlib::TStream& stream) {
  TLEDRAParams read;
  read.AppendCollection(stream);
  *this = std::move(read);
}

// Reads WriteCollection's layout and adds to what is already here. If an entry fails to read,
// those added before it remain.
void TLEDRAParams::AppendCollection(classlib::TStream& stream) {
  const auto count = ReadStreamInt32(stream);
  if (count < 0) classlib::DatabaseError("Stream read error");
  for (std::int32_t i = 0; i < count; ++i) {
    TLEDRAParam& param = Add(ReadStreamText(stream));
    const auto type = ReadStreamByte(stream);
    if (type >= classlib::kFieldTypeCount) classlib::DatabaseError("Stream read error");
    param.SetDataType(static_cast<classlib::TFieldType>(type));
    // An unbound parameter has neither a null byte nor a value in the stream, so the next entry
    // follows at once.
    if (ReadStreamByte(stream) == 0) continue;
    if (ReadStreamByte(stream) != 0) {
      param.SetValue(classlib::TVariant::Null());
    } else if (type != classlib::ftUnknown) {
      const std::string bytes = ReadStreamText(stream);
      if (IsBlobParamType(param.DataType())) {
        param.SetValue(classlib::TVariant(bytes));
      } else {
        // A value cut short would be read past its end.
        if (bytes.size() < static_cast<std::size_t>(param.GetDataSize())) {
          classlib::DatabaseError("Stream read error");
        }
        param.SetData(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
      }
    }
    // Also covers a parameter of unknown type, which is bound but has no value in the stream that
    // could mark it so.
    param.SetBound(true);
  }
}

// Returns the next statement and moves position to the one after it. From "SELECT :a; DELETE" the
// first call returns "SELECT ? ", adds "a" and leaves Position and Column at 12 if both began at
// 1. With null params the markers still become '?', but no names are collected.
std::string ParseSQL(const std::string& text, TScriptPosition& position, TLEDRAParams* params) {
  if (params != nullptr) params->Clear();
  std::string result;
  // Position counts from 1, and 0 also means the start. It may be at most one past the text's
  // length, which is where a call that used up the text leaves it; beyond that, compare throws
  // std::out_of_range.
  std::size_t at = position.Position > 0 ? position.Position - 1 : 0;
  std::size_t line_begin = at;
  bool line_seen = false;
  const auto new_line = [&](std::size_t after) {
    ++position.Line;
    line_begin = after;
    line_seen = true;
  };
  // Blanks and comments, counting line breaks.
  const auto skip_blanks = [&] {
    for (;;) {
      if (at < text.size() && static_cast<unsigned char>(text[at]) <= 32) {
        const char c = text[at];
        result += c;
        ++at;
        // CR LF counts as one break: the CR is passed over and the LF counts. A CR on its own
        // counts as well.
        if (c == '\n' || (c == '\r' && (at >= text.size() || text[at] != '\n'))) new_line(at);
        continue;
      }
      // Stops in front of the line break, so the branch above counts it on the next round.
      if (text.compare(at, 2, "--") == 0) {
        while (at < text.size() && text[at] != '\r' && text[at] != '\n') result += text[at++];
        continue;
      }
      if (text.compare(at, 2, "/*") == 0) {
        const std::size_t end = text.find("*/", at + 2);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
        // Comment text is kept in the result and searched for line breaks, so line numbers stay
        // right after a long comment. An unclosed comment runs to the end of the text.
        for (; at < stop; ++at) {
          result += text[at];
          if (text[at] == '\n' ||
              (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) {
            new_line(at + 1);
          }
        }
        continue;
      }
      return;
    }
  };
  const std::size_t began = at;
  // Columns count from the last line break read, or from where this call began.
  const auto column_at = [&](std::size_t offset) {
    // In "\n  SELECT" the line begins at offset 1 and the S is at offset 3, which gives column 3.
    // Without a line break the distance from this call's start is added to the column it began
    // with.
    return line_seen ? static_cast<std::int32_t>(offset - line_begin) + 1
                     : position.Column + static_cast<std::int32_t>(offset - began);
  };
  skip_blanks();
  // The statement's text starts where its line and column point.
  result.clear();
  position.StatementLine = position.Line;
  position.StatementColumn = column_at(at);
  while (at < text.size()) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) <= 32 || text.compare(at, 2, "--") == 0 ||
        text.compare(at, 2, "/*") == 0) {
      skip_blanks();
    } else if (c == '\'' || c == '"') {
      result += text[at++];
      // Copies a quoted part as it stands, so ':' and ';' inside it mean nothing. A doubled quote,
      // as in 'it''s', is part of the text and does not end it.
      while (at < text.size()) {
        result += text[at];
        if (text[at++] != c) continue;
        if (at < text.size() && text[at] == c) {
          result += text[at++];
          continue;
        }
        break;
      }
    } else if (c == '[') {
      // A bracketed name is copied whole, so a ':' inside it starts no parameter. With no closing
      // bracket the rest of the text is taken.
      const std::size_t end = text.find(']', at);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
      result.append(text, at, stop - at);
      at = stop;
    } else if (c == ':') {
      // Three spellings are read: a plain name, one in double quotes where "" stands for one
      // quote, and one in brackets that may contain blanks. The delimiters are not part of the
      // stored name.
      ++at;
      std::string name;
      if (at < text.size() && text[at] == '"') {
        ++at;
        while (at < text.size()) {
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              name += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          name += text[at++];
        }
      } else if (at < text.size() && text[at] == '[') {
        const std::size_t end = text.find(']', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        name = text.substr(at + 1, stop - at - 1);
        at = stop < text.size() ? stop + 1 : stop;
      } else {
        while (at < text.size() && IsNameChar(static_cast<unsigned char>(text[at]))) {
          name += text[at++];
        }
      }
      // A name that occurs twice is added twice, so each '?' keeps an entry of its own; ParamRef
      // makes the two share a value.
      if (params != nullptr && !name.empty()) params->Add(name);
      result += '?';
    } else if (c == ';') {
      // The semicolon is left out of the result, but blanks and comments behind it are taken in,
      // so the next call starts right at the next statement.
      ++at;
      skip_blanks();
      break;
    } else {
      result += text[at++];
    }
  }
  // Written only now because column_at still needs the column this call began with.
  position.Column = column_at(at);
  position.Position = at + 1;
  return result;
}

}  // namespace dbc
