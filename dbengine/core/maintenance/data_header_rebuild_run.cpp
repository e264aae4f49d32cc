// The cursor's rebuild of a damaged data file's header: the settings its BLOB and index files
// still tell, the rebuilt header and definitions, and the rewrite of the file around its
// record slots.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_header_rebuild.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/maintenance/upgrade_files.h"

namespace dbe {
namespace {

// The block size of the file as its own header tells it, else fallback.
std::int32_t BlockSizeOrDefault(const TUpgradeFiles& files, const std::string& name,
                                bool index, const TMD5Digest& signature,
                                std::int32_t fallback) {
  // Only the fixed-size head is read. A file shorter than that cannot hold a header to decode, so
  // the fallback stands.
  const std::vector<std::uint8_t> head = files.ReadHead(name, kTableFileHeaderSize);
  if (head.size() < static_cast<std::size_t>(kTableFileHeaderSize)) return fallback;
  // The file's real length is passed along with the decoded header, the signature and the
  // permitted size range. When these yield no block size, the result is empty and the fallback is
  // returned at the end.
  const std::int64_t size = files.Size(name);
  std::optional<std::int32_t> found;
  if (index) {
    const TIndexHeader header = DecodeIndexHeader(head);
    found = BlockSizeOfFile(header.Common, header.NextPage, size, kIndexPagesOffset, signature,
                            TIndexFile::kMinPageSize, TIndexFile::kMaxPageSize);
  } else {
    const TBlobHeader header = DecodeBlobHeader(head);
    found = BlockSizeOfFile(header.Common, header.NextBlock, size, kTableFileHeaderSize,
                            signature, kMinBlobBlockSize, kMaxBlobBlockSize);
  }
  return found.value_or(fallback);
}

}  // namespace

// Rebuilds the header in memory from the caller's settings, the sizes told by the BLOB and index
// files, and KnownFields, then rewrites the data file as new header, new definitions and the old
// record slots. The cursor must be closed, exclusive, writable and local. Returns the number of
// sound records, which can be lower than the number of slots kept.
std::int32_t TDataCursor::RebuildDataHeader(const TDataHeaderSettings& settings) {
  // This runs ahead of the checks, so a call that one of them refuses has already been through the
  // commit.
  Directory()->CommitBeforeMaintenance();
  CheckClosed();
  CheckExclusive();
  CheckWritable();
  if (IsRemote()) RaiseError(LEDRA_HEADERCORRUPT);
  TDataDirectory& directory = *Directory();
  TDataEngine& engine = GetSession().DataEngine();
  const TUpgradeFiles files(engine, directory.IsMemory());
  const std::string name = TableName();
  const std::string path = directory.Path() + name;
  const std::string data_name = path + engine.DataExtension;
  // The whole data file is held in memory, because the record slots are later copied out of this
  // buffer into the new image.
  const std::optional<std::vector<std::uint8_t>> bytes = files.ReadWhole(data_name);
  if (!bytes) RaiseError(LEDRA_OSENOENT, data_name);

  const TMD5Digest& signature = engine.SignatureDigest();
  // A copy, as the caller's settings are const. A size is replaced only when its file exists; for
  // a missing file the caller's value goes into the rebuild.
  TDataHeaderSettings found = settings;
  if (files.Exists(path + engine.BlobExtension)) {
    found.BlobBlockSize = BlockSizeOrDefault(files, path + engine.BlobExtension, false,
                                             signature, settings.BlobBlockSize);
  }
  if (files.Exists(path + engine.IndexExtension)) {
    found.IndexPageSize = BlockSizeOrDefault(files, path + engine.IndexExtension, true,
                                             signature, settings.IndexPageSize);
  }
  // The dbe:: qualifier is needed: inside this method the plain name would find the member
  // function and not the namespace's function.
  const std::optional<TRebuiltDataHeader> rebuilt =
      dbe::RebuildDataHeader(*bytes, KnownFields, found, signature);
  // Nothing has been written up to here, so a refusal leaves the data file as it was.
  if (!rebuilt) {
    DoLog("The header of table " + name +
          " cannot be rebuilt: its known field definitions do not lay out its records");
    RaiseError(LEDRA_HEADERCORRUPT);
  }

  const auto header = rebuilt->State.EncodeHeader();
  const std::vector<std::uint8_t> definitions = rebuilt->State.EncodeDefinitions();
  // The image is joined without padding, so the encoded header and definitions must together be
  // exactly DataOffset() bytes long for the records to land where the header says they start.
  std::vector<std::uint8_t> image(header.begin(), header.end());
  image.insert(image.end(), definitions.begin(), definitions.end());
  // With records at 1000 and 3 slots of 50 bytes, bytes 1000 to 1149 are carried over and whatever
  // follows the last counted slot is dropped. The cast makes the product a size_t.
  const auto records_at = static_cast<std::size_t>(rebuilt->State.DataOffset());
  const std::size_t record_bytes =
      static_cast<std::size_t>(rebuilt->RecordSlots) * rebuilt->State.Header().RecordSize;
  // A file that ends at or before the record offset has no slots to copy, and iterators formed
  // past its end would be undefined behaviour. Inside the branch, RecordSlots must count only
  // slots that lie within the bytes read.
  if (records_at < bytes->size()) {
    image.insert(image.end(), bytes->begin() + static_cast<std::ptrdiff_t>(records_at),
                 bytes->begin() + static_cast<std::ptrdiff_t>(records_at + record_bytes));
  }
  files.Rewrite(data_name, image, true);
  DoLog("Header of table " + name + " rebuilt from its known field definitions: " +
        std::to_string(rebuilt->RecordSlots) + " record slot(s) kept, " +
        std::to_string(rebuilt->SoundRecords) + " record(s) sound");
  return rebuilt->SoundRecords;
}

}  // namespace dbe
