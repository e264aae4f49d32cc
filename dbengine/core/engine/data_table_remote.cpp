// A remote table's state as the server's reply carries it: read-only flags, then the data
// header with its definitions, the index header with its definitions and the BLOB header.
#include <array>

#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/remote/reply_reader.h"
#include "dbengine/core/remote/request_buffer.h"

namespace dbe {

void TDataTable::ReadRemoteInfo(TReplyReader& reply) {
  const bool read_only = reply.ReadValue<bool>();
  const bool by_attribute = reply.ReadValue<bool>();
  const std::vector<std::uint8_t> data_header = reply.ReadBytes();
  reply.ReadString();  // the table's password: an encrypted table is decrypted by the server
  const std::vector<std::uint8_t> fields = reply.ReadBytes();
  const std::vector<std::uint8_t> index_header = reply.ReadBytes();
  const std::vector<std::uint8_t> indexes = reply.ReadBytes();
  const std::vector<std::uint8_t> blob_header = reply.ReadBytes();
  data_file_->ReadRemoteHeader(data_header, fields);
  index_file_->ReadRemoteHeader(index_header, indexes);
  if (!blob_header.empty()) blob_file_->ReadRemoteHeader(blob_header);
  ReadOnly = read_only || by_attribute;
  ReadOnlyByAttribute = by_attribute;
}

void TDataTable::WriteRemoteInfo(TRequestBuffer& reply) const {
  reply.WriteValue(ReadOnly);
  reply.WriteValue(ReadOnlyByAttribute);
  reply.WriteData(data_file_->State().EncodeHeader());
  reply.WriteString("");
  reply.WriteData(data_file_->State().EncodeDefinitions());
  std::array<std::uint8_t, kTableFileHeaderSize> image{};
  EncodeIndexHeader(index_file_->Header(), image);
  reply.WriteData(image);
  reply.WriteData(index_file_->EncodeIndexDescriptors());
  if (HasBlobFields()) {
    EncodeBlobHeader(blob_file_->Header(), image);
    reply.WriteData(image);
  } else {
    reply.WriteData({});
  }
}

}  // namespace dbe
