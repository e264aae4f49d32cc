// Table streams: the format's bytes, round trips in modes 0 and 1 with NULLs, changes (mode 2)
// applied to a copy that holds the original rows and refused by a table that does not, and an
// 11312 error with the right text for every truncated or altered part of a stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/transfer/blob_field_bytes.h"
#include "dbengine/core/transfer/table_stream_format.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/format/record_prefix.h"
#include "error_code_of.h"
#include "platform/classlib/date_time.h"
#include "transfer_table_fixture.h"

namespace dbe {
namespace {

// Writes a header and one record header and compares them byte for byte, then reads the expected
// bytes back, so writer and reader are each held to the fixed layout and not just to each other.
TEST(TableStreamFormatTest, HeaderAndRecordHeaderBytes) {
  TStreamWriter writer;
  TMD5Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i + 1);
  const std::vector<TStreamField> fields = {{kDataTypeString, 11, 0, "Name"},
                                            {kDataTypeBcd, 34, 2, "N"}};
  writer.Header(digest, fields);
  writer.RecordHeader({0x01020304, 7, digest, 1});
  const TBytes expected = {
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,  // digest
      0xF8, 0xA7, 0, 0, 0, 0, 0, 0,                           // 43000
      2, 0,                                                   // two fields
      1, 11, 0, 0, 4, 'N', 'a', 'm', 'e',                     // string, size 11
      8, 34, 0, 2, 1, 'N',                                    // BCD, size 34, scale 2
      4, 3, 2, 1, 7, 0, 0, 0,                                 // record number, RecordID
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,  // RecordHash
      1};                                                     // status
  EXPECT_EQ(writer.Output(), expected);

  TStreamReader reader(expected);
  // The reader is given the digests it may accept. The version it returns goes into RecordHeader,
  // because the layout of a record header depends on it.
  const TStreamReader::THeader header = reader.Header(std::vector<TMD5Digest>{digest});
  EXPECT_EQ(header.Version, kStreamVersion);
  EXPECT_EQ(header.Fields, fields);
  EXPECT_EQ(reader.RecordHeader(header.Version), (TStreamRecordHeader{0x01020304, 7, digest, 1}));
  EXPECT_EQ(reader.Remaining(), 0u);
}

// A version below 43000 selects the older layout: the field size takes one byte (9) where the
// current one takes two (11, 0), and a record header is 4 + 4 + 1 = 9 bytes instead of 25, with no
// RecordHash between RecordID and status. The hash then reads as zeros.
TEST(TableStreamFormatTest, OldStreamsHaveNarrowSizesAndNoHash) {
  const TMD5Digest digest{};
  const TBytes bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        0x18, 0x9C, 0, 0, 0, 0, 0, 0,  // 40000
                        1, 0, 1, 9, 0, 1, 'A',         // string, 1-byte size 9
                        5, 0, 0, 0, 6, 0, 0, 0, 0};    // record 5, RecordID 6, status 0
  TStreamReader reader(bytes);
  const TStreamReader::THeader header = reader.Header(std::vector<TMD5Digest>{digest});
  EXPECT_EQ(header.Fields, (std::vector<TStreamField>{{kDataTypeString, 9, 0, "A"}}));
  EXPECT_EQ(reader.RecordHeader(header.Version), (TStreamRecordHeader{5, 6, {}, 0}));
}

// Starts each test with three rows in Notes: one with a value in each field but Memo, one with
// just Count, one with Name and Flag. Memo is NULL in all three, which the memo test counts on.
class TableStreamTest : public TransferTableTest {
 protected:
  TableStreamTest() {
    CreateTable("Notes");
    notes_.Open("Notes", false);
    // A date-time counts days, so the time 0.75 is 18:00 and day + 0.5 is noon of that day.
    const classlib::TDateTime day = classlib::EncodeDate(2026, 12, 13);
    Append(notes_, {{kName, TextBytes("first")},
                    {kCount, Int32Bytes(1)},
                    {kPrice, DoubleBytes(0.25)},
                    {kAmount, BcdBytes(99900, 2)},
                    {kDay, DateTimeBytes(kDataTypeDate, day)},
                    {kAt, DateTimeBytes(kDataTypeTime, 0.75)},
                    {kStamp, DateTimeBytes(kDataTypeTimestamp, day + 0.5)},
                    {kFlag, BooleanBytes(true)}});
    Append(notes_, {{kCount, Int32Bytes(2)}});  // NULL everywhere else
    Append(notes_, {{kName, TextBytes("third")}, {kFlag, BooleanBytes(false)}});
  }

  // RecordID and RecordHash of every record in order.
  static std::vector<TBytes> SystemValues(TDataCursor& cursor) {
    std::vector<TBytes> values;
    TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    cursor.SetToBegin();
    while (cursor.GetNextRecord(record) == 0) {
      // Skips the first five bytes of the prefix, which are not part of the RecordID or the hash,
      // and stops before the field values.
      values.emplace_back(record.begin() + 5, record.begin() + kRecordPrefixSize);
    }
    return values;
  }

  // Creates a new table on each call, so a test needs a different name each time. The one cursor
  // copy_ serves them all and has to be closed before the next call.
  TDataCursor& OpenCopy(const std::string& name) {
    CreateTable(name);
    copy_.Open(name, false);
    return copy_;
  }

  TDataCursor notes_{directory_};
  TDataCursor copy_{directory_};
};

TEST_F(TableStreamTest, PlainAndHeaderModesRoundTripWithNulls) {
  for (const std::uint8_t mode : {kStreamPlain, kStreamWithHeaders}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const TBytes stream = notes_.SaveToStream(mode, false);
    TDataCursor& copy = OpenCopy(mode == 0 ? "Plain" : "Headers");
    // Shift the copy's RecordIDs: only mode 1 keeps the stream's.
    if (mode == kStreamPlain) Append(copy, {});
    copy.LoadFromStream(stream, mode, false, false);
    std::vector<TRecordValues> loaded = ReadAll(copy);
    // The extra row was appended before the load, so it comes first and is dropped from the values
    // here and from the ids below.
    if (mode == kStreamPlain) loaded.erase(loaded.begin());
    EXPECT_EQ(loaded, ReadAll(notes_));
    std::vector<TBytes> ids = SystemValues(copy);
    if (mode == kStreamPlain) ids.erase(ids.begin());
    // Checks both directions: with headers the RecordIDs and hashes must equal the source's, and
    // in plain mode they must differ. A plain load that carried them over would fail here too.
    EXPECT_EQ(ids == SystemValues(notes_), mode == kStreamWithHeaders);
    copy.Close();
  }
}

// Memo contents travel whole, across several BLOB blocks, next to an empty and a NULL memo.
TEST_F(TableStreamTest, MemoContentsRoundTripInBothModes) {
  // The copies are created from the same definition, so this descriptor of the source's Memo also
  // serves to read theirs.
  const TFieldDescriptor& memo = notes_.GetFieldDesc(kMemo);
  // 70000 is more than 65535, so a length kept in 16 bits would not survive the trip.
  TBytes long_text(70000);
  for (std::size_t i = 0; i < long_text.size(); ++i) {
    // The pattern repeats every 23 bytes, which divides no power of two, so blocks of such a size
    // swapped or repeated would change the text.
    long_text[i] = static_cast<std::uint8_t>('a' + i % 23);
  }
  for (const TBytes& contents : {long_text, TBytes{'x'}}) {
    TBytes record(static_cast<std::size_t>(notes_.GetRecordSize()));
    notes_.InitRecord(record);
    WriteBlobFieldBytes(notes_, record, memo, contents);
    notes_.AppendRecord(record, false, true, false, false, false);
  }
  const auto memos = [&memo](TDataCursor& cursor) {
    std::vector<std::optional<TBytes>> values;
    TBytes record(static_cast<std::size_t>(cursor.GetRecordSize()));
    TBytes reference(static_cast<std::size_t>(FieldValueBytes(memo)));
    cursor.SetToBegin();
    while (cursor.GetNextRecord(record) == 0) {
      // GetField returns true for NULL. Otherwise it fills in just the field's reference, and the
      // contents are fetched separately.
      if (cursor.GetField(kMemo, record, reference)) {
        values.emplace_back(std::nullopt);
      } else {
        values.emplace_back(ReadBlobFieldBytes(cursor, record, memo));
      }
    }
    return values;
  };
  const std::vector<std::optional<TBytes>> original = memos(notes_);
  // The three rows of the fixture with NULL memos come first, then the long memo at index 3 and
  // the one-byte memo at index 4.
  ASSERT_EQ(original.size(), 5u);
  EXPECT_EQ(original[3], long_text);
  for (const std::uint8_t mode : {kStreamPlain, kStreamWithHeaders}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TDataCursor& copy = OpenCopy(mode == kStreamPlain ? "PlainMemo" : "HeaderMemo");
    copy.LoadFromStream(notes_.SaveToStream(mode, false), mode, false, false);
    EXPECT_EQ(memos(copy), original);
    copy.Close();
  }
}

// Edits one row and deletes another in the source, then loads the saved changes twice: into a copy
// that has the rows, where they must give the source's present state, and into an empty table,
// where they must fail.
TEST_F(TableStreamTest, ChangesApplyToATableWithTheOriginalRows) {
  TDataCursor& copy = OpenCopy("Copy");
  // Loaded with headers so that the copy's rows carry the RecordIDs and hashes of the source; a
  // plain load would give them others.
  copy.LoadFromStream(notes_.SaveToStream(kStreamWithHeaders, false), kStreamWithHeaders, false,
                      false);
  // A result cursor marks what it writes as changed.
  TDataCursor changes(directory_);
  // Set before Open, so the cursor is a result cursor from the start.
  changes.ResultSetRecords = true;
  changes.Open("Notes", false);
  TBytes record(static_cast<std::size_t>(changes.GetRecordSize()));
  changes.SetToBegin();
  // Steps over the first row. The next call reads the second, whose Name is NULL until the edit,
  // and the one after that reads the third, which is deleted.
  ASSERT_EQ(changes.GetNextRecord(), 0);
  ASSERT_EQ(changes.GetNextRecord(record), 0);
  ASSERT_EQ(changes.GetCurrentRecord(record, true), 0);
  changes.PutField(kName, record, std::span<const std::uint8_t>(TextBytes("changed")));
  ASSERT_EQ(CodeOf([&] { changes.ModifyRecord(record, true, false, false); }), 0);
  ASSERT_EQ(changes.GetNextRecord(record), 0);
  ASSERT_EQ(CodeOf([&] { changes.DeleteRecord(record, false); }), 0);
  const TBytes stream = changes.SaveToStream(kStreamChanges, false);
  copy.LoadFromStream(stream, kStreamChanges, false, false);
  EXPECT_EQ(ReadAll(copy), ReadAll(notes_));
  // The comparison above would also hold if neither table had changed; three rows less the deleted
  // one must leave two.
  ASSERT_EQ(ReadAll(copy).size(), 2u);

  // A table without those rows: each change fails; the callback hears it and skips it.
  TDataCursor empty(directory_);
  CreateTable("Empty");
  empty.Open("Empty", false);
  // With no callback set, the first change that fails ends the load with its error.
  EXPECT_EQ(CodeOf([&] { empty.LoadFromStream(stream, kStreamChanges, false, false); }),
            LEDRA_KEYORRECDELETED);
  std::vector<std::int32_t> kinds;
  empty.SetErrorCallback(&kinds, [](void* data, std::int32_t, std::int32_t, std::int32_t kind,
                                    bool, const std::exception&, std::span<const std::uint8_t>,
                                    std::span<const std::uint8_t>) {
    static_cast<std::vector<std::int32_t>*>(data)->push_back(kind);
    // The answer 3 skips the failed change and lets the load go on, so both changes are reported:
    // kind 1 for the edit, kind 2 for the deletion.
    return 3;
  });
  empty.LoadFromStream(stream, kStreamChanges, false, false);
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(ReadAll(empty).empty());
}

// A stream for the Notes table's Name and Memo fields: one record, Name "x", Memo empty.
TBytes ValidStream(const TMD5Digest& digest) {
  TStreamWriter writer;
  writer.Header(digest, std::vector<TStreamField>{{kDataTypeString, 513, 0, "Name"},
                                                  {kDataTypeBlob, 4, 0, "Memo"}});
  writer.UInt8(1);
  // A string takes its full declared size in the stream, 512 characters and the terminating zero,
  // even when the text is one letter.
  TBytes name(513, 0);
  name[0] = 'x';
  writer.Bytes(name);
  writer.UInt8(1);
  writer.Int32(0);
  return writer.Output();
}

// Each fault gives the same error code, so the message is what tells which part of the stream was
// refused. Each case spoils one part and leaves those before it valid, so that the load gets as
// far as the check meant.
TEST_F(TableStreamTest, EveryFaultOfAStreamGivesItsError) {
  // The digest the engine expects at the start of a stream; with another one the load would stop
  // at the signature.
  const TMD5Digest digest = MD5DigestString(kDefaultEngineSignature);
  const TBytes valid = ValidStream(digest);
  // A field description here is type 1, size 2, scale 1, name length 1 and four letters, 9 bytes
  // in all, so the first record starts at offset 44.
  constexpr std::size_t kHeaderEnd = 16 + 8 + 2 + 9 + 9;  // digest, version, count, two fields
  // For example, 25 bytes leave one of the two count bytes, 30 end inside the first description,
  // and 44 + 514 = 558 end right after Name, where Memo's presence byte would follow.
  const auto cut = [&](std::size_t size) { return TBytes(valid.begin(), valid.begin() + size); };
  // For example, 4 in the high byte of the count at offset 25 makes it 0x0402, 1026 fields, and 9
  // in the low byte of the BLOB length promises nine bytes where none are left.
  const auto with = [&](std::size_t at, std::uint8_t byte) {
    TBytes bytes = valid;
    bytes[at] = byte;
    return bytes;
  };
  // The tail follows the header unchanged. With no fields a plain record takes no bytes, so
  // reading records could not use up the tail; the 25 zero bytes are exactly one record header, so
  // there the refusal is not due to a short record.
  const auto header_with = [&](const std::vector<TStreamField>& fields, const TBytes& tail) {
    TStreamWriter writer;
    writer.Header(digest, fields);
    writer.Bytes(tail);
    return writer.Output();
  };
  const TBytes wide_name = [&] {
    TBytes bytes = header_with({{kDataTypeString, 600, 0, "Name"}}, {1});
    TBytes value(600, 0);
    // 550 letters, more than the 512 that Name holds, inside a value of the declared 600 bytes.
    std::fill_n(value.begin(), 550, 'y');
    bytes.insert(bytes.end(), value.begin(), value.end());
    return bytes;
  }();
  struct {
    const char* name;
    TBytes stream;
    std::uint8_t mode;
    std::string message;
  } const cases[] = {
      {"ten bytes", cut(10), 0, "Invalid signature in stream data"},
      {"foreign digest", with(3, 0x55), 0, "Invalid signature in stream data"},
      {"digest only", cut(16), 0, "Invalid engine version number in stream data"},
      {"count cut", cut(25), 0, "Invalid field count in stream data"},
      {"too many fields", with(25, 0x04), 0, "Invalid field count in stream data"},
      {"no fields, plain records", header_with({}, {0, 0, 0}), 0,
       "Invalid field count in stream data"},
      {"no fields, records with headers", header_with({}, TBytes(25, 0)), 1,
       "Invalid field count in stream data"},
      {"description cut", cut(30), 0, "Invalid field definitions in stream data"},
      {"name cut", cut(kHeaderEnd - 1), 0, "Invalid field definitions in stream data"},
      {"integer of two bytes", header_with({{kDataTypeInteger, 2, 0, "Count"}}, {}), 0,
       "Invalid field definitions in stream data"},
      {"presence byte not 0 or 1", with(kHeaderEnd, 2), 0, "Invalid NULL byte in stream data"},
      {"second presence byte missing", cut(kHeaderEnd + 514), 0,
       "Invalid NULL byte in stream data"},
      {"value cut", cut(kHeaderEnd + 100), 0, "Invalid data value in stream data"},
      {"BLOB size cut", cut(valid.size() - 2), 0, "Invalid BLOB field size in stream data"},
      {"BLOB longer than the rest", with(valid.size() - 4, 9), 0,
       "Invalid BLOB data value in stream data"},
      {"memo from an integer", header_with({{kDataTypeInteger, 4, 0, "Memo"}}, {1, 0, 0, 0, 0}),
       0, "Invalid data value in stream data"},
      {"string wider than the field", wide_name, 0, "Invalid data value in stream data"},
      {"text that is no integer", header_with({{kDataTypeString, 3, 0, "Count"}}, {1, 'a', 'b', 0}),
       0, "Invalid data value in stream data"},
      {"record header cut", header_with({{kDataTypeInteger, 4, 0, "Count"}}, {1, 0, 0}), 1,
       "Invalid record header in stream data"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    try {
      notes_.LoadFromStream(row.stream, row.mode, false, false);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "loaded";
    } catch (const ELEDRAEngineError& error) {
      EXPECT_EQ(error.ErrorCode(), LEDRA_LOADSTREAMERROR);
      EXPECT_EQ(error.ErrorMessage(), row.message);
    }
  }
  // A field name the table does not have is no fault of the stream's format and gets a code of its
  // own. No record follows, so the header alone causes it.
  EXPECT_EQ(CodeOf([&] {
              notes_.LoadFromStream(header_with({{kDataTypeInteger, 4, 0, "Nope"}}, {}), 0, false,
                                    false);
            }),
            LEDRA_OUTOFRANGE);
}

TEST_F(TableStreamTest, NarrowerAndOtherTypesConvertAndAnEmptyStreamReportsDone) {
  const TMD5Digest digest = MD5DigestString(kDefaultEngineSignature);
  TStreamWriter writer;
  writer.Header(digest, std::vector<TStreamField>{{kDataTypeString, 4, 0, "Name"},
                                                  {kDataTypeString, 3, 0, "Count"}});
  // One record: a presence byte and "abc" with its zero in 4 bytes, then a presence byte and "42"
  // with its zero in 3 bytes. The text 42 must arrive in Count as an integer.
  writer.Bytes(TBytes{1, 'a', 'b', 'c', 0, 1, '4', '2', 0});
  TDataCursor& copy = OpenCopy("Copy");
  copy.LoadFromStream(writer.Output(), 0, false, false);
  const std::vector<TRecordValues> records = ReadAll(copy);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][kName - 1], TextBytes("abc"));
  EXPECT_EQ(records[0][kCount - 1], Int32Bytes(42));

  std::vector<std::int32_t> progress;
  copy.SetProgressCallback(&progress, [](void* data, std::int32_t percent) {
    static_cast<std::vector<std::int32_t>*>(data)->push_back(percent);
  });
  // An empty stream is accepted without a header, unlike one of ten bytes, which fails on its
  // signature. It loads nothing and reports 100 once.
  copy.LoadFromStream({}, 0, false, false);
  EXPECT_EQ(progress, std::vector<std::int32_t>{100});
}

}  // namespace
}  // namespace dbe
