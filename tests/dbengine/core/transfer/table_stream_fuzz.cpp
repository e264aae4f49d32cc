/*
 * Feeds arbitrary bytes to the table loader and tells whether a load ended in a permitted way. The
 * constructor creates a table through a short-lived exclusive cursor, then opens it shared in the
 * cursor that the other methods use. Seeds puts two rows in and saves them with the mode byte in
 * front, the same layout that LoadOnce takes apart. Nothing here empties the table between calls,
 * so rows that one input loads are still there for the next.
 */
#include "table_stream_fuzz.h"

#include <string>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/format/index_descriptor.h"

namespace dbe::testing {
namespace {

TFieldDescriptor Field(const char* name, TFieldDataType type, TFieldSubType sub_type,
                       std::uint16_t size, std::uint8_t scale = 0) {
  TFieldDescriptor field;
  field.Name = name;
  field.DataType = type;
  field.SubType = sub_type;
  field.Size = size;
  field.Scale = scale;
  // Needs the type and size set above; Definition adds up the PhysicalSize it fills in.
  ComputePhysicalSize(field);
  return field;
}

TTableDefinition Definition() {
  TTableDefinition definition;
  definition.Fields = {Field("Name", kDataTypeString, kSubTypeNone, 40),
                       Field("Count", kDataTypeInteger, kSubTypeNone, 0),
                       Field("Price", kDataTypeFloat, kSubTypeNone, 0),
                       Field("Amount", kDataTypeBcd, kSubTypeNone, 0, 2),
                       Field("Stamp", kDataTypeTimestamp, kSubTypeNone, 0),
                       Field("Flag", kDataTypeBoolean, kSubTypeNone, 0),
                       Field("Memo", kDataTypeBlob, kSubTypeMemo, 0)};
  // Each field starts one byte more than the previous field's physical size after it: a field of 4
  // bytes at 25 puts the next at 30.
  std::uint16_t offset = 25;
  for (std::size_t i = 0; i < definition.Fields.size(); ++i) {
    definition.Fields[i].FieldNumber = static_cast<std::uint16_t>(i + 1);
    definition.Fields[i].Offset = offset;
    offset = static_cast<std::uint16_t>(offset + definition.Fields[i].PhysicalSize + 1);
  }
  definition.PrimaryIndex = DefaultPrimaryIndexDescriptor();
  return definition;
}

}  // namespace

TStreamFuzzTable::TStreamFuzzTable()
    : directory_(*engine_.DataEngine().CreateSession(), folder_.str() + "/", "db"),
      cursor_(directory_) {
  {
    // The inner scope destroys the exclusive cursor before the table is opened shared below.
    TDataCursor creator(directory_);
    creator.SetTableName("Notes");
    creator.Exclusive = true;
    creator.CreateTable(Definition(), false, false);
  }
  cursor_.Open("Notes", false);
}

bool TStreamFuzzTable::LoadOnce(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return true;
  try {
    // A mode byte of 200 gives mode 2; a single byte of input loads an empty stream.
    cursor_.LoadFromStream({data + 1, size - 1}, static_cast<std::uint8_t>(data[0] % 3), false,
                           false);
  } catch (const ELEDRAEngineError&) {
  } catch (...) {
    return false;
  }
  return true;
}

std::vector<std::vector<std::uint8_t>> TStreamFuzzTable::Seeds() {
  std::vector<std::uint8_t> record(static_cast<std::size_t>(cursor_.GetRecordSize()));
  for (const char* name : {"one", "two"}) {
    cursor_.InitRecord(record);
    const std::string text = name;
    // The length counts the terminating zero, so "one" is put as 4 bytes.
    cursor_.PutField(1, record,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
    // The integer 7 as four bytes, lowest first.
    const std::vector<std::uint8_t> count = {7, 0, 0, 0};
    cursor_.PutField(2, record, std::span<const std::uint8_t>(count));
    cursor_.AppendRecord(record, false, true, false, false, false);
  }
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::uint8_t mode = 0; mode < 3; ++mode) {
    std::vector<std::uint8_t> seed = {mode};
    const std::vector<std::uint8_t> stream = cursor_.SaveToStream(mode, false);
    seed.insert(seed.end(), stream.begin(), stream.end());
    seeds.push_back(seed);
  }
  return seeds;
}

}  // namespace dbe::testing
