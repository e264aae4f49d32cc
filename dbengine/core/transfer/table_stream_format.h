// The table stream: a cursor's records with a description of its fields in one buffer, for
// copies between tables and for the dataset layer's streams. All integers little-endian, no
// padding:
//   offset size  field
//   0      16    signature digest (MD5 of the engine's signature text)
//   16     8     version x 10,000, signed (4.30 is 43000)
//   24     2     field count n (at most 1,024)
//   26     ...   n descriptions: data type (1), size (2; 1 below version 4.02), scale (1),
//                name length k (1), name (k bytes, no terminator)
//   ...          records to the end of the buffer
// A record: in modes 1 and 2 a header of record number (4, signed), RecordID (4), RecordHash
// (16; only from version 4.18) and status (1); then per field a presence byte (1 value,
// 0 NULL) and, when present, for a BLOB or memo a 4-byte length and that many bytes, for any
// other field exactly its description's size in the engine's stored form.
// The reader checks every item against the bytes that remain and throws TStreamFault with the
// message of the 11312 error that its caller raises.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dbengine/core/base/md5.h"
#include "dbengine/core/values/field_data_type.h"

namespace dbe {

// Servers from 4.17 on take the stream's mode (and a load's server flag) in the requests.
inline constexpr std::int64_t kStreamModeFrom = 41700;
inline constexpr std::int64_t kStreamVersion = 43000;
inline constexpr std::int64_t kStreamWideSizeVersion = 40200;   // sizes take 2 bytes from here
inline constexpr std::int64_t kStreamRecordHashVersion = 41800;  // headers carry the hash
// The reader's and the loader's message for a field count out of range.
inline constexpr char kStreamFieldCountFault[] = "Invalid field count in stream data";
inline constexpr std::size_t kMaxStreamFields = 1024;

inline constexpr std::uint8_t kStreamPlain = 0;
inline constexpr std::uint8_t kStreamWithHeaders = 1;
inline constexpr std::uint8_t kStreamChanges = 2;

struct TStreamField {
  TFieldDataType DataType = kDataTypeUnknown;
  std::uint16_t Size = 0;  // bytes of a value that is not a BLOB
  std::uint8_t Scale = 0;
  std::string Name;

  bool operator==(const TStreamField&) const = default;
};

struct TStreamRecordHeader {
  std::int32_t RecordNumber = 0;  // the physical record; 0 for a record that is new
  std::int32_t RecordID = 0;
  TMD5Digest RecordHash{};
  std::uint8_t Status = 0;  // the record's status byte: 0 active, 1 deleted

  bool operator==(const TStreamRecordHeader&) const = default;
};

// A stream that does not hold what it claims; what() is the 11312 error's message.
class TStreamFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStreamWriter {
 public:
  void UInt8(std::uint8_t value) { bytes_.push_back(value); }
  void UInt16(std::uint16_t value);
  void Int32(std::int32_t value);
  void Int64(std::int64_t value);
  void Bytes(std::span<const std::uint8_t> bytes);

  // Digest, the current version, the field count and the descriptions.
  void Header(const TMD5Digest& digest, std::span<const TStreamField> fields);
  void RecordHeader(const TStreamRecordHeader& header);

  std::vector<std::uint8_t>& Output() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

class TStreamReader {
 public:
  explicit TStreamReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Remaining() const { return bytes_.size() - position_; }
  std::size_t Position() const { return position_; }

  // Each throws TStreamFault(fault) when the item does not fit in what remains.
  std::uint8_t UInt8(const char* fault);
  std::uint16_t UInt16(const char* fault);
  std::int32_t Int32(const char* fault);
  std::int64_t Int64(const char* fault);
  std::span<const std::uint8_t> Bytes(std::size_t count, const char* fault);

  // Signature digest (one of the accepted ones), version and field descriptions. A size below
  // the fixed width of its type is refused with the descriptions' fault.
  struct THeader {
    std::int64_t Version = 0;
    std::vector<TStreamField> Fields;
  };
  THeader Header(std::span<const TMD5Digest> accepted_digests);
  // The version decides whether the hash is present. A header that does not fit is refused
  // with "Invalid record header in stream data".
  TStreamRecordHeader RecordHeader(std::int64_t version);

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace dbe
