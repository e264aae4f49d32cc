// The older "Data" stream form of query parameters: read as the collection's stored "Data"
// property, never written, and refused cleanly when its bytes are cut short or damaged.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_params.h"
#include "dbengine/core/values/value_bytes.h"
#include "platform/classlib/exception.h"
#include "platform/classlib/filer.h"
#include "platform/classlib/stream.h"

namespace dbc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian pieces of a "Data" stream.
struct DataBytes {
  // The stream built so far. The methods append to it and return the object, so a case can be
  // written as one chain.
  Bytes bytes;
  DataBytes& Int32(std::int32_t value) {
    std::uint8_t le[4];
    dbe::WriteInt32LE(value, le);
    bytes.insert(bytes.end(), le, le + 4);
    return *this;
  }
  DataBytes& Byte(std::uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  DataBytes& Type(classlib::TFieldType type) { return Byte(static_cast<std::uint8_t>(type)); }
  // A text is its 32-bit byte count followed by the bytes, with no terminator.
  DataBytes& Text(const std::string& text) {
    Int32(static_cast<std::int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Adds bytes without a count, so that a case can put a false count or size in front of them.
  DataBytes& Raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};

// One parameter: name, type, the value bytes with their size, null flag 0, bound flag 1.
DataBytes& Param(DataBytes& data, const std::string& name, classlib::TFieldType type,
                 const Bytes& value) {
  // The field order here is the order the reader expects: name, one type byte, value size, value,
  // null flag, bound flag.
  data.Text(name).Type(type).Int32(static_cast<std::int32_t>(value.size())).Raw(value);
  return data.Byte(0).Byte(1);
}

Bytes Int32Bytes(std::int32_t value) { return DataBytes().Int32(value).bytes; }

// An integer 77, a BLOB "raw" and a 34-byte BCD of zero.
Bytes WholeData() {
  DataBytes data;
  data.Int32(3);
  Param(data, "n", classlib::ftInteger, Int32Bytes(77));
  Param(data, "b", classlib::ftBlob, {'r', 'a', 'w'});
  Bytes bcd(34, 0);
  bcd[0] = 32;
  Param(data, "c", classlib::ftBCD, bcd);
  return data.bytes;
}

// Goes through DefineProperties with a reader that holds a single "Data" property, so the test
// covers the lookup by name as well as the parsing.
void ReadStored(TLEDRAParams& params, const Bytes& bytes) {
  classlib::TPropertyReader reader(std::map<std::string, Bytes>{{"Data", bytes}});
  params.DefineProperties(reader);
}

TEST(QueryParamsDataTest, StoredDataIsReadAndNeverWritten) {
  TLEDRAParams params;
  // Reading must replace the list, not add to it: three parameters are expected afterwards, not
  // four.
  params.Add("old");
  ReadStored(params, WholeData());
  ASSERT_EQ(params.Count(), 3u);
  EXPECT_EQ(params[0].Name, "n");
  EXPECT_EQ(params[0].AsInteger(), 77);
  EXPECT_TRUE(params[0].Bound());
  EXPECT_EQ(params[1].DataType(), classlib::ftBlob);
  EXPECT_EQ(params[1].AsString(), "raw");
  EXPECT_EQ(params[2].DataType(), classlib::ftBCD);
  EXPECT_EQ(params[2].AsCurrency(), 0);

  classlib::TPropertyWriter writer;
  // The same method serves both directions; given a writer, it must leave the property list empty.
  params.DefineProperties(writer);
  EXPECT_TRUE(writer.Properties().empty()) << "the older form is only ever read";
}

TEST(QueryParamsDataTest, DamagedDataIsRefusedWithoutReadingPastItsEnd) {
  const Bytes whole = WholeData();
  // Builds a stream whose stated size agrees with the bytes that follow, so the fault lies purely
  // in a size that does not suit the type.
  const auto one = [](classlib::TFieldType type, const Bytes& value) {
    DataBytes data;
    data.Int32(1);
    return Param(data, "p", type, value).bytes;
  };
  // Drops bytes from the end. The last parameter ends in 34 value bytes and 2 flags: dropping 2
  // removes both flags, and dropping 10 removes the flags and 8 value bytes.
  const auto cut = [&](std::size_t drop) { return Bytes(whole.begin(), whole.end() - drop); };
  // The cases follow the stream's order: the count, then name length, type and value size, then
  // values and cuts. Counts and lengths are tried both negative and larger than the bytes behind
  // them, since a signed 32-bit field can hold either.
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"cut inside the count", {3, 0}},
      {"negative count", DataBytes().Int32(-1).bytes},
      {"count beyond what the bytes hold", DataBytes().Int32(0x7FFFFFFF).Raw(Bytes(20, 0)).bytes},
      {"negative name length", DataBytes().Int32(1).Int32(-5).Raw(Bytes(8, 0)).bytes},
      {"name length past the end", DataBytes().Int32(1).Int32(1000).Raw(Bytes(8, 0)).bytes},
      {"type past the last", DataBytes().Int32(1).Text("p").Byte(250).Raw(Bytes(8, 0)).bytes},
      {"value size past the end",
       DataBytes().Int32(1).Text("p").Type(classlib::ftInteger).Int32(4000).Raw(Bytes(6, 0)).bytes},
      {"negative value size",
       DataBytes().Int32(1).Text("p").Type(classlib::ftInteger).Int32(-4).Raw(Bytes(6, 0)).bytes},
      {"integer value of 2 bytes", one(classlib::ftInteger, {1, 2})},
      {"float value of 4 bytes", one(classlib::ftFloat, {1, 2, 3, 4})},
      {"large integer value of 1 byte", one(classlib::ftLargeint, {1})},
      {"BCD value of 20 bytes", one(classlib::ftBCD, Bytes(20, 1))},
      {"cut before the flags", cut(2)},
      {"cut inside the last value", cut(10)},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    TLEDRAParams params;
    params.Add("kept").SetAsInteger(7);
    try {
      ReadStored(params, row.bytes);
      ADD_FAILURE() << "no error";
    } catch (const classlib::Exception& error) {
      // Every kind of damage gives the same message, so a caller sees one error whatever field was
      // at fault.
      EXPECT_EQ(error.Message(), "Stream read error");
    }
    // The list read replaces the old one only when whole.
    ASSERT_EQ(params.Count(), 1u);
    // The earlier parameter and its value survive even when the damage lies at the very end, after
    // two parameters were read whole.
    EXPECT_EQ(params[0].Name, "kept");
    EXPECT_EQ(params[0].AsInteger(), 7);
  }
}

}  // namespace
}  // namespace dbc
