// The password of an encrypted table and the block encryption of its headers, definitions,
// pages and blocks.
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/engine/data_table.h"

namespace dbe {

namespace {

// A null Password.Context() raises the rights error before any byte of a buffer is touched. The
// return below dereferences the pointer untested, so it relies on RaiseError not coming back.
TCryptoContext& ContextOf(TDataTable& table) {
  TCryptoContext* context = table.Password.Context();
  if (context == nullptr) {
    table.Directory().Session().DataEngine().RaiseError(
        LEDRA_NOTSUFFTABLERIGHTS,
        {.DatabaseName = table.GetDatabaseName(), .TableName = table.GetTableName()});
  }
  return *context;
}

}  // namespace

// Each miss calls the password callback and searches again, so the loop ends with a digest match
// or with the callback returning false. A callback that returns true without having supplied the
// matching password is simply asked once more. Password is assigned only on a match.
void TDataTable::AcquirePassword(const TMD5Digest& check_value) {
  TDataSession& session = Directory().Session();
  for (;;) {
    if (const TDataPassword* found = session.FindPasswordByDigest(check_value)) {
      Password.Assign(*found);
      return;
    }
    if (!session.CallPasswordCallback()) {
      session.DataEngine().RaiseError(
          LEDRA_NOTSUFFTABLERIGHTS,
          {.DatabaseName = GetDatabaseName(), .TableName = GetTableName()});
    }
  }
}

void TDataTable::Encrypt(std::span<std::uint8_t> buffer) {
  TCryptoContext& context = ContextOf(*this);
  Directory().Session().DataEngine().EncryptBuffer(context, buffer);
}

void TDataTable::Decrypt(std::span<std::uint8_t> buffer) {
  TCryptoContext& context = ContextOf(*this);
  Directory().Session().DataEngine().DecryptBuffer(context, buffer);
}

}  // namespace dbe
