// The header state of a remote table's three files, taken from a server's reply instead of
// from files: the table keeps no files open on the client.
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"

namespace dbe {

// Both parts are decoded into a separate state, and header_ is replaced only in the last step, so
// a reply refused by the checks leaves the previous header in place.
void TDataFile::ReadRemoteHeader(std::span<const std::uint8_t> header,
                                 std::span<const std::uint8_t> definitions) {
  if (header.size() != static_cast<std::size_t>(kTableFileHeaderSize)) {
    RaiseError(LEDRA_UNCOMPRESS);
  }
  TDataFileHeader state;
  state.DecodeHeader(header);
  // The definitions must have exactly the length that the decoded header calls for, neither more
  // nor less.
  if (state.Header().FieldCount > kMaxFieldCount ||
      definitions.size() != static_cast<std::size_t>(state.DefinitionsSize())) {
    RaiseError(LEDRA_UNCOMPRESS);
  }
  state.DecodeDefinitions(definitions);
  header_.ReplaceWith(std::move(state));
}

// Edits a copy of the header already held, so values not passed in, such as the field count, stay
// as they were. NextRecord is one past the last slot: 10 slots give 11.
void TDataFile::ReadRemoteCounts(std::int32_t slots, std::int32_t last_auto_inc,
                                 double last_update, std::int32_t record_count) {
  TDataHeader header = header_.Header();
  header.NextRecord = slots + 1;
  header.LastAutoInc = last_auto_inc;
  header.LastUpdate = last_update - kLastUpdateBias;
  header.RecordCount = record_count;
  header_.RestoreHeader(header);
}

void TBlobFile::ReadRemoteHeader(std::span<const std::uint8_t> header) {
  if (header.size() != static_cast<std::size_t>(kTableFileHeaderSize)) {
    RaiseError(LEDRA_UNCOMPRESS);
  }
  header_ = DecodeBlobHeader(header);
}

void TIndexFile::ReadRemoteHeader(std::span<const std::uint8_t> header,
                                  std::span<const std::uint8_t> definitions) {
  if (header.size() != static_cast<std::size_t>(kTableFileHeaderSize) ||
      definitions.size() != static_cast<std::size_t>(kIndexDefinitionsSize)) {
    Raise(LEDRA_UNCOMPRESS);
  }
  const TIndexHeader decoded = DecodeIndexHeader(header);
  // Tested on the decoded copy, before header_ takes it over.
  if (decoded.IndexCount > kMaxSecondaryIndexes) {
    Raise(LEDRA_UNCOMPRESS);
  }
  header_ = decoded;
  // The header now equals what was received, so no local change is pending.
  header_changed_ = false;
  DecodeIndexDescriptors(definitions);
}

}  // namespace dbe
