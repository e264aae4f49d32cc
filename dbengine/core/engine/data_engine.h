// The one engine object of the process: engine-wide settings, sessions, file registries, locales,
// hooks and the error context of the error being raised. Reached through Engine().
// Thread safety: settings, limits and hooks are written before Startup and only read afterwards,
// without a lock. The session list, the error context and the random draw each have their own
// lock; the pending operating-system and socket errors are atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/base/critical_section.h"
#include "dbengine/core/base/crypto_context.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/error_context.h"
#include "dbengine/core/base/md5.h"
#include "dbengine/core/engine/engine_hooks.h"
#include "dbengine/core/engine/engine_locales.h"
#include "dbengine/core/engine/text_index_words.h"
#include "dbengine/core/files/file_engine.h"
#include "dbengine/core/files/memory_file.h"
#include "dbengine/core/files/physical_file.h"

namespace dbe {

class TDataSession;

class TDataEngine final : public TFileEngine {
 public:
  // Every setting at its default, inactive.
  TDataEngine();
  // Shuts down first.
  ~TDataEngine();
  TDataEngine(const TDataEngine&) = delete;
  TDataEngine& operator=(const TDataEngine&) = delete;

  // --- State ---------------------------------------------------------------------------------
  bool Active = false;
  // A database-server engine; never one in this system.
  bool IsServer = false;
  // The operating system is version 4.0 of the Windows 9x platform; set at start-up.
  bool IsWindows95 = false;

  // --- Settings (written before Startup) -----------------------------------------------------
  bool LargeFileSupport = false;
  // Name of the lock file in every database directory.
  std::string LockFileName = "ledra.lck";
  // The key text new sessions encrypt remote traffic and login data with. Built in and the same
  // in every copy of the engine, so it protects nothing on an untrusted network: a deployment
  // sets its own here (or per session) on both ends.
  std::string DefaultRemoteEncryptionPassword = "tambourelix";
  std::string DataExtension = ".dat";
  std::string IndexExtension = ".idx";
  std::string BlobExtension = ".blb";
  // A table's previous files when they are replaced.
  std::string DataBackupExtension = ".dbk";
  std::string IndexBackupExtension = ".ibk";
  std::string BlobBackupExtension = ".bbk";
  // A table's files of an older version, kept by the format upgrade.
  std::string DataUpgradeExtension = ".dup";
  std::string IndexUpgradeExtension = ".iup";
  std::string BlobUpgradeExtension = ".bup";
  // Temporary tables.
  std::string DataTempExtension = ".dat";
  std::string IndexTempExtension = ".idx";
  std::string BlobTempExtension = ".blb";
  // Temporary tables go to the database directory instead of the session's private one.
  bool CreateTempTablesInDatabase = false;
  // The buffer cache sizes and counts are TFileEngine's.
  // Percent of the table up to which an optimised filter's records are collected in index order.
  std::uint8_t FilterIndexThreshold = 1;
  // Milliseconds between attempts, and attempts after the first, for each kind of table lock.
  std::uint16_t ReadLockWaitTime = 3;
  std::uint16_t ReadLockRetryCount = 32768;
  std::uint16_t WriteLockWaitTime = 3;
  std::uint16_t WriteLockRetryCount = 32768;
  std::uint16_t TransLockWaitTime = 3;
  std::uint16_t TransLockRetryCount = 32768;
  // A scan over n records re-takes the read lock every max(1, n / MaxReadLockCount) records.
  std::uint16_t MaxReadLockCount = 100;

  const std::string& Signature() const { return signature_; }
  const TMD5Digest& SignatureDigest() const override { return signature_digest_; }
  // Signature := text; SignatureDigest := its MD5 digest.
  void SetSignature(std::string text);

  // The limits (set by Startup from LargeFileSupport) are TFileEngine's.

  // --- Locales and full-text words -----------------------------------------------------------
  // The installed locales: loaded at start-up, emptied at shut-down.
  TEngineLocales& Locales() { return locales_; }
  // The word rules of full-text indexes, with the two text-index hooks.
  TTextIndexWords& TextIndexWords() { return text_index_words_; }
  const TTextIndexWords& TextIndexWords() const { return text_index_words_; }
  // Without a text-index filter hook the text as it is.
  std::string FilterText(const std::string& table_name, const std::string& field_name,
                         std::string_view text) const {
    return text_index_words_.FilterText(table_name, field_name, text);
  }
  // Without a token filter hook every word is indexed.
  bool FilterTextToken(const std::string& table_name, const std::string& field_name,
                       const std::string& word) const {
    return text_index_words_.FilterTextToken(table_name, field_name, word);
  }

  // --- Life cycle ----------------------------------------------------------------------------
  // Loads the locales, seeds the random draw, sets IsWindows95, LockFileName := lock_file_name, the
  // limits, loads the custom function list; Active := true.
  void Startup(const std::string& lock_file_name);
  // Frees every session, the function list, every file object and the locales; Active := false. The
  // engine may be started again.
  void Shutdown();

  // The engine lock: held around the switch of the process-wide format settings.
  void Lock();
  void Unlock();

  // Version codes 0-6 of the table files.
  static bool IsValidTableVersion(std::uint8_t version);
  // "1.00" ... "4.00"; empty for any other code.
  static std::string GetTableVersionName(std::uint8_t version);

  // A pseudo-random number in 0 .. range - 1 (0 for a range below 1), from the generator seeded
  // at start-up.
  std::int32_t Random(std::int32_t range);

  // --- Sessions (each under the session-list lock) -------------------------------------------
  // The engine owns the session; free it only through FreeSession.
  TDataSession* CreateSession();
  // Frees the session when it is in the list; otherwise nothing.
  void FreeSession(TDataSession* session);
  // From the last to the first.
  void FreeAllSessions();
  std::int32_t SessionCount();
  void LockSessions();
  void UnlockSessions();

  // --- Hooks (nullptr restores the engine's own behaviour) -----------------------------------
  void SetCryptoInitHook(void* user_data, TCryptoInitCallback* callback);
  void SetEncryptBlockHook(void* user_data, TCryptoBlockCallback* callback);
  void SetDecryptBlockHook(void* user_data, TCryptoBlockCallback* callback);
  void SetCryptoResetHook(void* user_data, TCryptoResetCallback* callback);
  void SetCompressHook(void* user_data, TCompressCallback* callback);
  void SetDecompressHook(void* user_data, TDecompressCallback* callback);
  void SetTextIndexFilterHook(void* user_data, TTextIndexFilterCallback* callback);
  void SetTextIndexTokenFilterHook(void* user_data, TTextIndexTokenFilterCallback* callback);
  void SetCustomFunctionHook(void* user_data, TCustomFunctionCallback* callback);
  void SetFunctionListHook(void* user_data, TFunctionListCallback* callback);
  void SetTriggerHook(void* user_data, TTriggerCallback* callback);
  void SetTriggerErrorHook(void* user_data, TTriggerErrorCallback* callback);
  bool HasTriggerHook() const { return trigger_hook_.Installed(); }
  // A failed record write may then be retried after the hook: each write must undo itself.
  bool HasTriggerErrorHook() const { return trigger_error_hook_.Installed(); }

  // --- Encryption (hook exceptions pass on unchanged) ----------------------------------------
  // Default: a zero-filled 4184-byte Blowfish context keyed with the key, zero initialisation
  // vector. The caller owns the context.
  TCryptoContext CryptoInit(std::span<const std::uint8_t> key);
  // Default: Blowfish (CBC) of one block in place.
  void EncryptBlock(TCryptoContext& context, std::span<std::uint8_t, 8> block);
  void DecryptBlock(TCryptoContext& context, std::span<std::uint8_t, 8> block);
  // Default: the chain starts again from the initialisation vector.
  void CryptoReset(TCryptoContext& context);
  // Every whole 8-byte block of the buffer in order with the one context; a tail shorter than
  // a block stays as it is. CryptoReset follows, also when a block operation throws.
  void EncryptBuffer(TCryptoContext& context, std::span<std::uint8_t> buffer);
  void DecryptBuffer(TCryptoContext& context, std::span<std::uint8_t> buffer);

  // --- Custom SQL functions ------------------------------------------------------------------
  static constexpr std::int32_t kMaxFunctionNames = 1023;
  // With a function-list hook: the hook fills the list (at most kMaxFunctionNames functions).
  void LoadFunctionList();
  void ClearFunctionList();
  const std::vector<TCustomFunctionInfo>& FunctionList() const { return function_list_; }
  // The first function whose name equals name ignoring letter case; nullptr when none does.
  const TCustomFunctionInfo* FindFunctionName(std::string_view name) const;
  // No result without a hook; else whatever the hook leaves.
  TCustomFunctionResult CallCustomFunction(const std::string& function_name,
                                           std::int32_t param_count,
                                           const std::uint8_t* param_buffer,
                                           std::int32_t param_capacity,
                                           const TFieldDescriptor* param_descriptors);

  // --- Triggers ------------------------------------------------------------------------------
  // With a trigger hook: calls it with the session marked as in a local call; the mark returns
  // to what it was, also when the hook throws. Without one: nothing.
  void CallTrigger(std::int32_t kind, TDataSession& session, std::uint8_t* new_record,
                   const std::uint8_t* old_record, std::int32_t record_number, TDataCursor* cursor,
                   TDataDirectory* directory);
  // As CallTrigger with the trigger-error hook; action holds what the hook leaves.
  void CallTriggerError(std::int32_t kind, TDataSession& session, std::int32_t& action,
                        const std::exception& error, std::uint8_t* record,
                        std::int32_t record_number, TDataCursor* cursor, TDataDirectory* directory);

  // LastOSError and LastSocketError are TFileEngine's.

  // LastOSError := the engine code of the calling thread's last operating-system error; returns
  // it. The file objects call it when an operating-system call fails and return the code negated.
  TErrorCode SetLastOSError() override;

  // Stores the code and names with the pending operating-system and socket errors as the error
  // context, clears the pending errors and raises ELEDRAEngineError, all under the error-context
  // lock, which is released as the exception leaves.
  // Requires: this is the process's engine (the exception reads its context back).
  [[noreturn]] void RaiseError(TErrorCode code, const TErrorNames& names = {});

  // The code's message filled from the current context, at most 254 characters. Reads the
  // context without the lock.
  std::string GetErrorMessage(TErrorCode code) const;

  // The code's symbolic name; empty for a code without one.
  static std::string GetErrorName(TErrorCode code);
  // The remote request code's name; empty for a code the protocol does not have.
  static std::string GetRequestName(std::uint16_t code);

  // The code an engine exception carries; LEDRA_OSUNKNOWN for every other exception.
  static TErrorCode GetErrorCode(const std::exception& error);

  // The error-context lock may be entered again by its holder, so a holder may raise.
  void LockErrorContext();
  void UnlockErrorContext();

  void SetErrorContext(TErrorCode code, std::int32_t os_code, std::int32_t socket_code,
                       const TErrorNames& names);
  void ClearErrorContext();
  const TErrorContext& ErrorContext() const { return error_context_; }

  // Compression through the compress hook, or the engine's zlib default, at the level (1-9);
  // any failure raises 15001.
  std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> source, std::uint8_t level);
  // Decompression of data that inflates to at most max_output_bytes; any failure (also a larger
  // result) raises 15002.
  std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> source,
                                       std::size_t max_output_bytes);

  // File registries: one file object per name (trimmed, letter case ignored), shared by every
  // session; the in-memory flag selects the memory registry, else the disk registry. Each call
  // holds that registry's lock throughout. Results: a handle id or 0 on success, else a negated
  // engine code (-11010 not found, -11013 access denied, or the file object's own).

  // Binary search; on a miss, index is where the name would be inserted.
  bool FindFile(const std::string& name, bool in_memory, std::int32_t& index);
  // Memory: registered. Disk: registered, or the file exists.
  bool FileExists(const std::string& name, bool in_memory) override;
  // Creates (or empties) the file exclusively; refused while the name is registered and open.
  std::int32_t CreateFile(const std::string& name, bool in_memory, bool hidden, bool temporary,
                          TBaseFile*& file) override;
  // Opens a handle id; refused when the file is open and either it or this request is exclusive.
  // read_only: the request in, whether the file is used read-only out.
  std::int32_t OpenFile(const std::string& name, bool in_memory, bool hidden, bool temporary,
                        bool exclusive, bool& read_only, bool& read_only_by_attribute,
                        TBaseFile*& file) override;
  // Closes the handle id. At the last close a temporary file is deleted and every disk file
  // object is freed; a memory file keeps its contents. -11010 for a file not registered or
  // not open.
  std::int32_t CloseFile(TBaseFile* file, bool in_memory, std::int32_t handle_id) override;
  // Refused (-11013) when the new name is registered or the old one open.
  std::int32_t RenameFile(const std::string& old_name, bool in_memory,
                          const std::string& new_name) override;
  // Renames the disk file over the target, which it replaces in one step; refused (-11013) while
  // either is open.
  std::int32_t ReplaceFile(const std::string& old_name, const std::string& target_name);
  // Refused (-11013) while open.
  std::int32_t DeleteFile(const std::string& name, bool in_memory) override;
  // The names of the files that match the mask, with their folder ("dir/name") or without, with
  // their extension or without.
  void ListFiles(bool in_memory, const std::string& mask, std::vector<std::string>& list,
                 bool keep_extensions, bool with_path);
  // The first free name "<directory>/<five digits of the thread id><counter><extension>". On
  // disk the name is claimed by creating it empty and exclusively, so that no other process or
  // thread gets it too.
  std::string GetUniqueFileName(const std::string& directory, const std::string& extension,
                                bool in_memory);
  // Frees every file object of the registry (engine shutdown).
  void FreeDiskFiles();
  void FreeMemoryFiles();
  void LockDiskFiles();
  void UnlockDiskFiles();
  void LockMemoryFiles();
  void UnlockMemoryFiles();

  // Whole-file copies, plain or compressed; see file_copy.h for the compressed layout. Each
  // returns 0 or a negated engine code (read 9217, write 9218, damaged compressed copy 15002);
  // compression failures raise. step: the least growth in percent between progress reports.

  // Writes the whole source into a new file of the name (created through CreateFile).
  std::int32_t CopyOut(TBaseFile& source, std::int32_t source_handle, std::int32_t step,
                       TCopyProgressCallback progress, void* user_data, std::uint8_t level,
                       const std::string& destination_name, bool destination_in_memory) override;
  // Writes the named copy (opened exclusively), decompressed when compressed, over the
  // destination from offset 0.
  std::int32_t CopyIn(TBaseFile& destination, std::int32_t destination_handle, std::int32_t step,
                      TCopyProgressCallback progress, void* user_data,
                      const std::string& source_name, bool source_in_memory) override;
  // Writes the whole source at the destination's current position.
  std::int32_t CopyToFile(TBaseFile& source, std::int32_t source_handle, std::int32_t step,
                          TCopyProgressCallback progress, void* user_data, std::uint8_t level,
                          TBaseFile& destination, std::int32_t destination_handle) override;
  // Reads a stored copy at the source's position and writes its first length uncompressed bytes
  // over the destination from offset 0.
  std::int32_t CopyFromFile(TBaseFile& destination, std::int32_t destination_handle,
                            std::int32_t step, TCopyProgressCallback progress, void* user_data,
                            std::int64_t length, TBaseFile& source, std::int32_t source_handle) override;
  // Reads past a stored copy of that uncompressed length.
  std::int32_t SkipCopy(TBaseFile& file, std::int32_t handle, std::int64_t length) override;

 protected:
  void Raise(TErrorCode code, const TErrorNames& names) override { RaiseError(code, names); }

 private:
  std::string signature_;
  TMD5Digest signature_digest_{};
  TCriticalSection engine_lock_;
  std::mutex random_lock_;
  std::minstd_rand random_;
  TCriticalSection session_list_lock_;
  std::vector<std::unique_ptr<TDataSession>> sessions_;
  std::vector<TCustomFunctionInfo> function_list_;
  TEngineLocales locales_{this};
  TTextIndexWords text_index_words_;

  THook<TCryptoInitCallback> crypto_init_hook_;
  THook<TCryptoBlockCallback> encrypt_block_hook_;
  THook<TCryptoBlockCallback> decrypt_block_hook_;
  THook<TCryptoResetCallback> crypto_reset_hook_;
  THook<TCompressCallback> compress_hook_;
  THook<TDecompressCallback> decompress_hook_;
  THook<TCustomFunctionCallback> custom_function_hook_;
  THook<TFunctionListCallback> function_list_hook_;
  THook<TTriggerCallback> trigger_hook_;
  THook<TTriggerErrorCallback> trigger_error_hook_;

  TCriticalSection error_context_lock_;
  TErrorContext error_context_;

  template <typename File>
  struct FileRegistry {
    TCriticalSection lock;
    std::vector<std::unique_ptr<File>> files;  // sorted by name
  };
  // Files of the operating system, and temporary files that stay in memory while small.
  FileRegistry<TBaseFile> disk_files_;
  FileRegistry<TMemoryFile> memory_files_;
};

}  // namespace dbe
