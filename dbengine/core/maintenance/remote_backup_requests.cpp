/*
 * Packs backup, backup information and restore into requests on the directory's session and reads
 * the server's answer. Each request starts with the remote handle, and its arguments follow in a
 * fixed order that must not change on one side alone. Backup and restore also give Execute a
 * handler that passes progress and log callbacks on to the directory. A nonzero integer in the
 * reply means success.
 */
#include "dbengine/core/maintenance/remote_backup_requests.h"

#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/remote_call.h"

namespace dbe {
namespace {

constexpr std::uint16_t kProgressCallback = 4;
constexpr std::uint16_t kLogCallback = 5;

// The directory's callbacks hear what the server reports; no answer goes back.
TRemoteCall::TCallbackHandler DirectoryCallbacks(const TDataDirectory& directory) {
  // The handler holds the directory by reference, so it must not be kept beyond the directory's
  // life; here it serves a single Execute.
  return [&directory](TDataSession& session, std::uint16_t kind) {
    if (kind == kProgressCallback) {
      // The text goes into a local first: as two arguments of one call, text and number could be
      // read in either order.
      const std::string text = session.ReadReplyString();
      directory.ReportBackupProgress(text, session.ReadReplyValue<std::int32_t>());
    } else if (kind == kLogCallback) {
      directory.ReportLog(session.ReadReplyString());
    } else {
      // An unknown kind is refused before anything is read from the session.
      return false;
    }
    session.ReceiveReply();
    return true;
  };
}

void WriteNames(TRemoteCall& call, const std::vector<std::string>& names) {
  call.Write(static_cast<std::int32_t>(names.size()));
  for (const std::string& name : names) call.WriteString(name);
}

}  // namespace

bool RemoteBackup(TDataDirectory& directory, const std::string& backup_file_name,
                  const std::string& description, const std::vector<std::string>& table_names,
                  std::uint8_t compression_level, bool progress_wanted, bool log_wanted) {
  TRemoteCall call(directory.Session(), REQUEST_BACKUP);
  call.Write(directory.RemoteHandle).WriteString(backup_file_name).WriteString(description);
  call.Write(compression_level);
  WriteNames(call, table_names);
  call.Write(progress_wanted).Write(log_wanted);
  return call.Execute(DirectoryCallbacks(directory)).ReadValue<std::int32_t>() != 0;
}

bool RemoteGetBackupInfo(TDataDirectory& directory, const std::string& backup_file_name,
                         std::string& description, double& backup_date_time,
                         std::vector<std::string>& table_names) {
  TRemoteCall call(directory.Session(), REQUEST_BACKUPINFO);
  call.Write(directory.RemoteHandle).WriteString(backup_file_name);
  TReplyReader& reply = call.Execute();
  // On a zero result the output arguments stay as the caller passed them.
  if (reply.ReadValue<std::int32_t>() == 0) return false;
  description = reply.ReadString();
  backup_date_time = reply.ReadValue<double>();
  const auto count = reply.ReadValue<std::int32_t>();
  // The count may be at most one name per four bytes left: with 40 bytes left, 10 passes and 11
  // raises the error.
  if (count < 0 || count > reply.BytesLeft() / 4) {
    directory.Session().DataEngine().RaiseError(LEDRA_UNCOMPRESS);
  }
  // Names are added behind those the list already holds; it is not cleared first.
  for (std::int32_t i = 0; i < count; ++i) table_names.push_back(reply.ReadString());
  return true;
}

bool RemoteRestore(TDataDirectory& directory, const std::string& backup_file_name,
                   const std::vector<std::string>& table_names, bool progress_wanted,
                   bool log_wanted) {
  TRemoteCall call(directory.Session(), REQUEST_RESTORE);
  call.Write(directory.RemoteHandle).WriteString(backup_file_name);
  WriteNames(call, table_names);
  call.Write(progress_wanted).Write(log_wanted);
  return call.Execute(DirectoryCallbacks(directory)).ReadValue<std::int32_t>() != 0;
}

}  // namespace dbe
