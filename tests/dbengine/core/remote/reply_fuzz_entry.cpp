/*
 * Feeds arbitrary bytes to the code that unpacks and reads server replies, and supplies
 * well-formed frames to start from. RunReplyFrameStep unpacks the input without and with a key and
 * reads the payload as three families of reply shapes, with a fresh copy for each. An
 * ELEDRAEngineError is an accepted outcome; another exception makes the step fail. The seeds are
 * written in the order in which the Read functions consume them, with the same record and key
 * sizes, so a change to one side has to be made on the other.
 */
#include "reply_fuzz_entry.h"

#include <algorithm>
#include <functional>
#include <string>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/cursor/remote_cursor_state.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/remote_frames.h"
#include "dbengine/core/remote/reply_reader.h"
#include "dbengine/core/remote/request_buffer.h"
#include "dbengine/query/remote_statement_reply.h"
#include "dbengine/sql/expression_tree_buffer.h"
#include "dbengine/sql/node_values.h"

namespace dbe {
namespace {

// The reply shapes the client reads: the connect reply, the error context, a list of names.
void ReadAsTheClientDoes(TReplyReader& reader, std::uint16_t code) {
  // A nonzero code selects the error context: eight strings and two integers, as the LEDRA_KEYVIOL
  // seed writes them.
  if (code != 0) {
    for (int i = 0; i < 8; ++i) reader.ReadString();
    reader.ReadValue<std::int32_t>();
    reader.ReadValue<std::int32_t>();
    return;
  }
  reader.ReadValue<std::int32_t>();
  const auto count = reader.ReadValue<std::int32_t>();
  // The count comes from the input, so the loop also ends when the bytes run out; a count of two
  // billion costs no more than the payload holds. A negative count skips the loop.
  for (std::int32_t i = 0; i < count && reader.BytesLeft() > 0; ++i) {
    std::uint8_t record[64];
    reader.ReadData(record);
  }
  while (reader.BytesLeft() > 0) reader.ReadBytes();
}

// The cursor's reply shapes: a record block with its position, and groups of next reads.
constexpr std::int32_t kFuzzRecordSize = 24;
// FuzzPosition fills its key to this length, which the position readers are told to expect.
constexpr std::int32_t kFuzzKeySize = 8;
constexpr std::int32_t kFuzzWanted = 4;

// Reads two shapes from separate readers. An engine error in the first is swallowed so that the
// second still gets its turn; an error in the second goes up to the caller.
void ReadAsACursorDoes(TReplyReader& block, TReplyReader& groups) {
  // Room for four records and four bookmarks: 4 * 24 = 96 bytes and 4 * 8 = 32 bytes.
  std::vector<std::uint8_t> records(kFuzzWanted * kFuzzRecordSize);
  std::vector<std::uint8_t> bookmarks(kFuzzWanted * kFuzzKeySize);
  try {
    ReadRecordBlock(block, kFuzzWanted, kFuzzRecordSize, kFuzzKeySize, records, bookmarks);
    ReadPositionBlock(block, kFuzzKeySize);
  } catch (const ELEDRAEngineError&) {
  }
  const auto count = groups.ReadValue<std::int32_t>();
  // Accepts 1 to 4 groups, so the loop below is bounded whatever the input says.
  if (count < 1 || count > kFuzzWanted) groups.Damaged();
  for (std::int32_t i = 0; i < count; ++i) {
    groups.ReadValue<std::uint16_t>();
    // The first group may bring a key of any size, while later ones must have the fixed 8 bytes.
    ReadPositionBlock(groups, i == 0 ? kAnyKeySize : kFuzzKeySize);
    std::uint8_t record[kFuzzRecordSize];
    if (groups.ReadData(record) != kFuzzRecordSize) groups.Damaged();
  }
}

// The filter and statement reply shapes: a filter's handle and level, an activation's duration
// and position, a prepared SELECT's description and an execution's counts, plan and position.
constexpr std::int64_t kFuzzServerVersion = 43000;
constexpr std::uint8_t kFuzzSelect = 1;

// Works like ReadAsACursorDoes: the filter part may fail without stopping the statement part. The
// statement reader takes the prepare reply, the execute reply, a position and a record one after
// another from a single payload, so they must follow each other in that order.
void ReadAsFiltersAndStatementsDo(TReplyReader& filter, TReplyReader& statement) {
  try {
    filter.ReadValue<std::uint32_t>();
    if (filter.ReadValue<std::uint8_t>() > 2) filter.Damaged();
    filter.ReadValue<double>();
    ReadPositionBlock(filter, kFuzzKeySize);
  } catch (const ELEDRAEngineError&) {
  }
  ReadRemotePrepareReply(statement, kFuzzServerVersion, kFuzzSelect, "Remote_Query");
  ReadRemoteExecuteReply(statement, kFuzzServerVersion, true, true);
  ReadPositionBlock(statement, kFuzzKeySize);
  std::uint8_t record[kFuzzRecordSize];
  if (statement.ReadData(record) != kFuzzRecordSize) statement.Damaged();
}

// A live result's own columns: a stored string and a computed integer with its tree.
void WriteFuzzColumns(TRequestBuffer& out) {
  TFieldDescriptor name;
  name.FieldNumber = 1;
  name.Name = "Name";
  name.DataType = kDataTypeString;
  name.Size = 20;
  ComputePhysicalSize(name);
  TFieldDescriptor twice;
  twice.FieldNumber = 2;
  twice.Name = "Twice";
  twice.DataType = kDataTypeInteger;
  twice.Computed = true;
  ComputePhysicalSize(twice);
  // The column count comes first, then both descriptors, and last the tree that belongs to the
  // computed column.
  out.WriteValue(std::uint16_t{2});
  out.WriteData(EncodeFieldDescriptor(name));
  out.WriteData(EncodeFieldDescriptor(twice));
  TExpToken constant;
  constant.Kind = kKindConstant;
  constant.DataType = kDataTypeInteger;
  constant.SetDataSize(4);
  WriteInteger(constant, 2);
  std::vector<std::uint8_t> tree;
  // The argument is evaluated before resize runs: WriteExpressionTree fills the buffer and returns
  // the length used, and resize then cuts the buffer to it.
  tree.resize(static_cast<std::size_t>(WriteExpressionTree(&constant, tree)));
  out.WriteData(tree);
}

TRemotePosition FuzzPosition() {
  TRemotePosition position;
  position.RecordNumber = 2;
  position.PhysicalNumber = 7;
  position.RecordCount = 9;
  position.Slots = 12;
  position.LastAutoInc = 3;
  position.LastUpdate = 46368.5;
  position.TableRecordCount = 9;
  position.Key.assign(kFuzzKeySize, 0x41);
  position.Bof = false;
  position.Eof = false;
  return position;
}

// PackFrame works on the buffer itself and reports the final size, so the frame is cut to
// FrameLength only afterwards. A level of 0 or 6 is passed on as the session's compression.
std::vector<std::uint8_t> Frame(TDataEngine& engine, std::uint16_t code,
                                const std::function<void(TRequestBuffer&)>& write,
                                std::uint8_t level) {
  TRequestBuffer buffer;
  buffer.Begin();
  write(buffer);
  const TFrameHeader header = PackFrame(engine, buffer.Bytes(), buffer.PayloadLength(),
                                        {.Code = code, .SessionCompression = level});
  return {buffer.Bytes().begin(), buffer.Bytes().begin() + header.FrameLength};
}

}  // namespace

// Returns false when something other than an ELEDRAEngineError is thrown. Input above 1048576
// bytes is passed over as a success, which bounds the work of one step.
bool RunReplyFrameStep(TDataEngine& engine, const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return true;
  // Static, so the key is set up once, with the engine of the first call that gets this far, and
  // reused by later steps.
  static TCryptoContext key =
      engine.CryptoInit(MD5DigestString(engine.DefaultRemoteEncryptionPassword));
  for (TCryptoContext* encryption : {static_cast<TCryptoContext*>(nullptr), &key}) {
    try {
      // UnpackFrame changes the frame in place, and the reader then works on that same vector. The
      // later blocks therefore start again from data instead of reusing this copy.
      std::vector<std::uint8_t> frame(data, data + size);
      if (frame.size() < static_cast<std::size_t>(kFrameHeaderSize)) continue;
      const TFrameHeader header = UnpackFrame(engine, frame, encryption);
      TReplyReader reader(engine, frame, kFrameHeaderSize + header.PayloadLength);
      ReadAsTheClientDoes(reader, header.Code);
    } catch (const ELEDRAEngineError&) {
    } catch (...) {
      return false;
    }
    // A try block of its own, so that an engine error in one family of shapes does not keep the
    // next from being tried.
    try {
      std::vector<std::uint8_t> frame(data, data + size);
      if (frame.size() < static_cast<std::size_t>(kFrameHeaderSize)) continue;
      const TFrameHeader header = UnpackFrame(engine, frame, encryption);
      // Two readers over one frame each keep their own place, so both shapes start at the
      // beginning of the payload.
      TReplyReader block(engine, frame, kFrameHeaderSize + header.PayloadLength);
      TReplyReader groups(engine, frame, kFrameHeaderSize + header.PayloadLength);
      ReadAsACursorDoes(block, groups);
    } catch (const ELEDRAEngineError&) {
    } catch (...) {
      return false;
    }
    try {
      std::vector<std::uint8_t> frame(data, data + size);
      if (frame.size() < static_cast<std::size_t>(kFrameHeaderSize)) continue;
      const TFrameHeader header = UnpackFrame(engine, frame, encryption);
      TReplyReader filter(engine, frame, kFrameHeaderSize + header.PayloadLength);
      TReplyReader statement(engine, frame, kFrameHeaderSize + header.PayloadLength);
      ReadAsFiltersAndStatementsDo(filter, statement);
    } catch (const ELEDRAEngineError&) {
    } catch (...) {
      return false;
    }
  }
  return true;
}

std::vector<std::vector<std::uint8_t>> ReplyFrameSeeds(TDataEngine& engine) {
  return {
      Frame(engine, 0,
            [](TRequestBuffer& out) {
              out.WriteValue(std::int32_t{7});
              // The number of names that follow, which the client's loop uses as its count.
              out.WriteValue(std::int32_t{2});
              out.WriteString("Clips");
              out.WriteString("Groups");
            },
            0),
      Frame(engine, LEDRA_KEYVIOL,
            [](TRequestBuffer& out) {
              for (const char* name : {"u", "db", "Clips", "Name", "ByName", "m", "", ""}) {
                out.WriteString(name);
              }
              out.WriteValue(std::int32_t{1});
              out.WriteValue(std::int32_t{2});
            },
            0),
      Frame(engine, 0,
            [](TRequestBuffer& out) {
              out.WriteValue(std::int32_t{1});
              out.WriteValue(std::int32_t{1});
              // At 600 characters the string is far longer than the 64-byte record it is read
              // into, and its repetition gives the compressor something to shrink.
              out.WriteString(std::string(600, 'q'));
            },
            6),
      Frame(engine, 0,
            [](TRequestBuffer& out) {
              out.WriteValue(std::uint32_t{4});
              // The highest level the filter reader accepts, since it rejects values above 2.
              out.WriteValue(std::uint8_t{2});
              out.WriteValue(0.25);
              WritePositionBlock(out, FuzzPosition());
              out.WriteData(std::vector<std::uint8_t>(kFuzzRecordSize, 0x46));
            },
            0),
      Frame(engine, 0,
            [](TRequestBuffer& out) {
              // From here the values follow the statement reader: the description with its
              // columns, then the execution's counts and plan from 0.5 on, then the position and
              // one 24-byte record.
              out.WriteValue(kFuzzSelect);
              for (const bool flag : {true, true, false}) out.WriteValue(flag);
              out.WriteValue(std::int32_t{2});
              out.WriteString("Remote");
              out.WriteValue(std::uint32_t{1});
              out.WriteValue(std::uint32_t{9});
              out.WriteString("Notes");
              for (const bool flag : {false, false, true, false}) out.WriteValue(flag);
              WriteFuzzColumns(out);
              out.WriteValue(0.5);
              out.WriteValue(std::int32_t{3});
              out.WriteString("line one\r\nline two");
              out.WriteValue(std::int32_t{1});
              out.WriteString("Notes");
              WritePositionBlock(out, FuzzPosition());
              out.WriteData(std::vector<std::uint8_t>(kFuzzRecordSize, 0x53));
            },
            0),
      Frame(engine, 0,
            [](TRequestBuffer& out) {
              std::vector<std::uint8_t> records(2 * kFuzzRecordSize, 0x52);
              std::vector<std::uint8_t> bookmarks(2 * kFuzzKeySize, 0x42);
              // Announces two records, matching the 48 bytes of records and 16 bytes of bookmarks,
              // and stays below the four that the reader asks for.
              WriteRecordBlock(out, {8706, 2}, kFuzzRecordSize, kFuzzKeySize, records, bookmarks);
              WritePositionBlock(out, FuzzPosition());
            },
            0),
      Frame(engine, 0,
            [](TRequestBuffer& out) {
              out.WriteValue(std::int32_t{2});
              // Two groups, as the count says. The reader takes a record after a nonzero result as
              // well, so both groups carry one of exactly 24 bytes.
              for (std::uint16_t result : {0, 8706}) {
                out.WriteValue(result);
                WritePositionBlock(out, FuzzPosition());
                out.WriteData(std::vector<std::uint8_t>(kFuzzRecordSize, 0x33));
              }
            },
            0),
  };
}

}  // namespace dbe
