// The cursor's header information: the data header of an open or closed table and the single
// settings read from it, without opening a closed table.
#include <algorithm>
#include <array>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_password.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/files/engine_file.h"
#include "dbengine/core/files/file_io_guard.h"
#include "dbengine/core/format/blob_file.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/data_file.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/format/index_file_header.h"
#include "dbengine/core/format/index_page_layout.h"
#include "dbengine/core/maintenance/older_data_header.h"

namespace dbe {
namespace {

using THeaderImage = std::array<std::uint8_t, kTableFileHeaderSize>;

// The first 512 bytes of the data file (fewer when the file is shorter).
std::int32_t ReadDataFileStart(TDataEngine& engine, const std::string& file_name, bool in_memory,
                               THeaderImage& image) {
  // The file is opened for this one read. The guard is declared after it and so is destroyed
  // before it. The result is the number of bytes read, which the caller must check before using
  // the image.
  TEngineFile file(engine);
  file.FileName = file_name;
  file.InMemory = in_memory;
  file.Open();
  TFileIOGuard io(file);
  file.Seek(TBaseFile::kFromBeginning, 0);
  return file.ReadBuffer(image.data(), kTableFileHeaderSize, true);
}

// The header as the table state holds it, else from the closed table's data file.
TDataHeader HeaderOf(TDataCursor& cursor) {
  if (cursor.Active()) return cursor.Table()->DataFile().State().Header();
  // The password is dropped, but finding it is still part of the call: for a closed encrypted
  // table even a getter such as GetLocaleID may run the password callback, or fail when no
  // password is found.
  THeaderImage image{};
  std::string password;
  cursor.GetDataHeader(image, password);
  return DecodeDataHeader(image);
}

}  // namespace

// Delivers the header image in the current layout from one of three sources: the state of an open
// table, the server for a closed table of a remote session, or the start of the closed table's
// data file. The password stays empty for an unencrypted table.
void TDataCursor::GetDataHeader(std::span<std::uint8_t, 512> header, std::string& password) {
  password.clear();
  TDataSession& session = GetSession();
  if (Active()) {
    const TDataFileHeader& state = Table()->DataFile().State();
    const THeaderImage image = state.EncodeHeader();
    std::copy(image.begin(), image.end(), header.begin());
    if (state.Header().Encrypted) {
      // An open table does not ask for a password: when the session knows none with this digest,
      // the result stays empty.
      if (const TDataPassword* found = session.FindPasswordByDigest(state.Header().PasswordCheck)) {
        password = found->Text();
      }
    }
    return;
  }
  if (IsRemote()) {
    RemoteRequest(REQUEST_GETDATAHEADER, false,
                  [&](TRemoteCall& call) { call.WriteString(table_name_); },
                  [&](TReplyReader& reply) {
                    const std::vector<std::uint8_t> image = reply.ReadBytes();
                    // The sizes must be equal, since the copy below takes its length from the
                    // reply and a longer image would run past the caller's 512 bytes.
                    if (image.size() != header.size()) reply.Damaged();
                    std::copy(image.begin(), image.end(), header.begin());
                    password = reply.ReadString();
                  });
    return;
  }

  TDataEngine& engine = session.DataEngine();
  THeaderImage image{};
  const std::int32_t got = ReadDataFileStart(
      engine, Directory()->Path() + TableName() + engine.DataExtension, Directory()->IsMemory(),
      image);
  constexpr std::int32_t kVersionOffset = 8;
  // The image starts zeroed, so without this check a file of 8 bytes or fewer would seem to have
  // version 0, which is one of the older formats.
  if (got <= kVersionOffset) RaiseError(LEDRA_READERR);
  const std::uint8_t version = image[kVersionOffset];
  if (!TDataEngine::IsValidTableVersion(version)) RaiseError(LEDRA_BADSIGNATURE);

  // A current header is delivered as stored; an older one as its current layout.
  TDataHeader decoded;
  if (version == kTableFileFormat) {
    if (got < kTableFileHeaderSize) RaiseError(LEDRA_READERR);
    decoded = DecodeDataHeader(image);
    // The check is given two digests, the engine's own signature and the default one.
    if (CheckCommonHeader(decoded.Common, engine.SignatureDigest(),
                          MD5DigestString(kDefaultEngineSignature)) != LEDRA_NONE) {
      RaiseError(LEDRA_BADSIGNATURE);
    }
  } else {
    // The read asks for 512 bytes, but an older header needs just 127, so an older file of 200
    // bytes is still accepted.
    if (got < kOlderDataHeaderSize) RaiseError(LEDRA_READERR);
    decoded = DecodeOlderDataHeader(std::span(image).first(kOlderDataHeaderSize),
                                    engine.SignatureDigest());
    // An older encrypted table keeps its description and password scrambled; only its
    // upgrade reads them.
    if (decoded.Encrypted) RaiseError(LEDRA_OLDVERSION);
  }

  if (decoded.Encrypted) {
    // Each round looks for the password again after the callback has had its turn. The loop ends
    // with a matching password in the session or with the error once the callback returns false,
    // so a callback that gives up must return false.
    for (;;) {
      if (const TDataPassword* found = session.FindPasswordByDigest(decoded.PasswordCheck)) {
        password = found->Text();
        break;
      }
      if (!session.CallPasswordCallback()) RaiseError(LEDRA_NOTSUFFTABLERIGHTS);
    }
  }
  // The caller's buffer is written last, so a failure while reading or checking the file leaves it
  // as it was.
  if (version == kTableFileFormat) {
    std::copy(image.begin(), image.end(), header.begin());
  } else {
    EncodeDataHeader(decoded, header);
  }
}

std::int32_t TDataCursor::GetLastAutoIncValue() { return HeaderOf(*this).LastAutoInc; }

std::int32_t TDataCursor::GetBlobBlockSize() { return HeaderOf(*this).BlobBlockSize; }

// The block size counts the block's own header, so the room for data is smaller by that much;
// GetIndexPageDataSize does the same for pages.
std::int32_t TDataCursor::GetBlobDataSize() { return GetBlobBlockSize() - kBlockHeaderSize; }

std::int32_t TDataCursor::GetIndexPageSize() { return HeaderOf(*this).IndexPageSize; }

std::int32_t TDataCursor::GetIndexPageDataSize() { return GetIndexPageSize() - kPageHeaderBytes; }

std::uint32_t TDataCursor::GetLocaleID() { return HeaderOf(*this).LocaleId; }

std::uint16_t TDataCursor::GetUserMajorVersion() { return HeaderOf(*this).UserMajorVersion; }

std::uint16_t TDataCursor::GetUserMinorVersion() { return HeaderOf(*this).UserMinorVersion; }

std::string TDataCursor::GetDescription() { return HeaderOf(*this).Description; }

// The header keeps the time without the bias. It is added here only, so the image from
// GetDataHeader still carries the stored value.
double TDataCursor::GetLastUpdated() { return HeaderOf(*this).LastUpdate + kLastUpdateBias; }

bool TDataCursor::IsEncrypted() { return HeaderOf(*this).Encrypted; }

std::string TDataCursor::GetPassword() {
  // An open table answers for itself; for a closed one the search in GetDataHeader supplies the
  // password, with its callback and its errors.
  if (Active()) return Table()->GetPassword();
  THeaderImage image{};
  std::string password;
  GetDataHeader(image, password);
  return password;
}

bool TDataCursor::GetIndexHeader(std::span<std::uint8_t, 512> header) const {
  // Unlike the data header, this one comes from the open table's state alone; for a closed cursor
  // the result is false and the buffer stays untouched.
  if (!Active()) return false;
  EncodeIndexHeader(Table()->IndexFile().Header(), header);
  return true;
}

bool TDataCursor::GetBlobHeader(std::span<std::uint8_t, 512> header) const {
  // Active is tested first because the second test already goes through the table. A table without
  // BLOB fields also gives false.
  if (!Active() || !Table()->HasBlobFields()) return false;
  EncodeBlobHeader(Table()->BlobFile().Header(), header);
  return true;
}

void TDataCursor::WriteHeaderSettings(std::uint32_t locale_id, std::uint16_t user_major,
                                      std::uint16_t user_minor, const std::string& description,
                                      bool encrypted, const std::string& password) {
  // On a closed cursor the call does nothing and reports nothing.
  if (!Active()) return;
  // SetHeaderInfo takes the full set of settings, so the page size, block size and last
  // auto-increment value are passed back as they stand to keep them unchanged.
  const TDataHeader& current = Table()->DataFile().State().Header();
  Table()->SetHeaderInfo(locale_id, user_major, user_minor, description, current.IndexPageSize,
                         current.BlobBlockSize, current.LastAutoInc, encrypted, password);
  Table()->FlushBuffers(false, true, false, false, false);
}

}  // namespace dbe
