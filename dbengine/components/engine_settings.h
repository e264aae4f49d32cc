// The engine-wide settings object: the process's one owner of the engine core, every
// engine-wide setting (each passed to the engine core at once), starting and stopping the
// engine, and the registry of session components with their automatic session numbers.
// The first engine component creates it and the last one frees it (engine_component.h).
// Thread safety: starting, stopping and the active state are guarded by the instance lock,
// the session registry by the session-list lock (taken after the instance lock when both are
// held); both locks may be entered again by their holder. Settings are written on the GUI
// thread while the engine is inactive.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "dbengine/components/custom_functions.h"
#include "dbengine/components/engine_events.h"
#include "dbengine/core/engine/engine_instance.h"

namespace dbc {

class TLEDRASession;

enum TEngineType : std::uint8_t { etClient, etServer };

// The twelve table file extensions, in the order of the settings.
enum class TTableExtension : std::uint8_t {
  Data, Index, Blob, DataBackup, IndexBackup, BlobBackup, DataUpgrade, IndexUpgrade, BlobUpgrade,
  DataTemp, IndexTemp, BlobTemp,
};
inline constexpr int kTableExtensionCount = 12;

class TLEDRAEngineInstance final : public dbe::TEngineInstance {
 public:
  // Inactive, every setting at its default.
  TLEDRAEngineInstance();
  // Stops the engine (closing every session) and detaches the registered sessions.
  ~TLEDRAEngineInstance() override;

  // Every setting to its default except CreateTempTablesInDatabase, the custom functions
  // emptied and every engine event cleared (with the hooks they installed); OnStartup and
  // OnShutdown keep their handlers.
  void ResetDefaults();

  bool GetActive() const;
  // Start: OnStartup, then the engine core's start-up. Stop: every session closed, the engine
  // core shut down, then OnShutdown. Nothing when the state already matches.
  void SetActive(bool active);
  // "Cannot perform this operation when the engine is active".
  void CheckInactive() const;

  // --- Settings: each setter refuses a changed value while the engine is active ------------
  TEngineType EngineType() const { return engine_type_; }
  void SetEngineType(TEngineType type);
  const std::string& EngineSignature() const;
  void SetEngineSignature(const std::string& signature);
  bool LargeFileSupport() const;
  void SetLargeFileSupport(bool on);
  // Read by the datasets; may change while active.
  bool FilterRecordCounts() const { return filter_record_counts_; }
  void SetFilterRecordCounts(bool on) { filter_record_counts_ = on; }
  const std::string& LockFileName() const { return lock_file_name_; }
  void SetLockFileName(const std::string& name);

  // Raised to 8192, 16, 32768, 8, 8192 and 32 at least.
  std::int32_t MaxTableDataBufferSize() const;
  void SetMaxTableDataBufferSize(std::int32_t size);
  std::int32_t MaxTableDataBufferCount() const;
  void SetMaxTableDataBufferCount(std::int32_t count);
  std::int32_t MaxTableIndexBufferSize() const;
  void SetMaxTableIndexBufferSize(std::int32_t size);
  std::int32_t MaxTableIndexBufferCount() const;
  void SetMaxTableIndexBufferCount(std::int32_t count);
  std::int32_t MaxTableBlobBufferSize() const;
  void SetMaxTableBlobBufferSize(std::int32_t size);
  std::int32_t MaxTableBlobBufferCount() const;
  void SetMaxTableBlobBufferCount(std::int32_t count);

  // An extension without a leading period gets one; an empty one is refused ("A table file
  // extension cannot be empty"): the engine core names every table file by them.
  const std::string& TableExtension(TTableExtension which) const;
  void SetTableExtension(TTableExtension which, const std::string& extension);
  const std::string& TableDataExtension() const { return TableExtension(TTableExtension::Data); }
  void SetTableDataExtension(const std::string& e) { SetTableExtension(TTableExtension::Data, e); }
  void SetTableIndexExtension(const std::string& e) { SetTableExtension(TTableExtension::Index, e); }
  void SetTableBlobExtension(const std::string& e) { SetTableExtension(TTableExtension::Blob, e); }
  void SetTableDataTempExtension(const std::string& e) {
    SetTableExtension(TTableExtension::DataTemp, e);
  }
  void SetTableIndexTempExtension(const std::string& e) {
    SetTableExtension(TTableExtension::IndexTemp, e);
  }
  void SetTableBlobTempExtension(const std::string& e) {
    SetTableExtension(TTableExtension::BlobTemp, e);
  }

  bool CreateTempTablesInDatabase() const;
  void SetCreateTempTablesInDatabase(bool on);
  // A value above 100 is ignored.
  std::uint8_t TableFilterIndexThreshhold() const;
  void SetTableFilterIndexThreshhold(std::uint8_t percent);
  std::uint16_t TableReadLockWaitTime() const;
  void SetTableReadLockWaitTime(std::uint16_t wait_ms);
  std::uint16_t TableReadLockRetryCount() const;
  void SetTableReadLockRetryCount(std::uint16_t count);
  std::uint16_t TableWriteLockWaitTime() const;
  void SetTableWriteLockWaitTime(std::uint16_t wait_ms);
  std::uint16_t TableWriteLockRetryCount() const;
  void SetTableWriteLockRetryCount(std::uint16_t count);
  std::uint16_t TableTransLockWaitTime() const;
  void SetTableTransLockWaitTime(std::uint16_t wait_ms);
  std::uint16_t TableTransLockRetryCount() const;
  void SetTableTransLockRetryCount(std::uint16_t count);
  // 0 is ignored.
  std::uint16_t TableMaxReadLockCount() const;
  void SetTableMaxReadLockCount(std::uint16_t count);

  // The database-server settings are kept for the forms that stream them; this engine never
  // runs as a server. The two passwords are settings whose default is the engine's own.
  struct TServerSettings {
    std::string ServerName = "DBSRVR";
    std::string ServerDescription = "LEDRA Database Server";
    std::string ServerMainAddress;
    std::int32_t ServerMainPort = 12005;
    std::int32_t ServerMainThreadCacheSize = 10;
    std::string ServerAdminAddress;
    std::int32_t ServerAdminPort = 12006;
    std::int32_t ServerAdminThreadCacheSize = 1;
    bool ServerEncryptedOnly = false;
    std::string ServerEncryptionPassword = "tambourelix";
    std::string ServerConfigFileName = "dbsrvr.scf";
    std::string ServerConfigPassword = "tambourelix";
    bool operator==(const TServerSettings&) const = default;
  };
  const TServerSettings& ServerSettings() const { return server_; }
  void SetServerSettings(const TServerSettings& settings);

  std::function<void(TLEDRAEngineInstance&)> OnStartup;
  std::function<void(TLEDRAEngineInstance&)> OnShutdown;

  // --- Custom SQL functions, read when the engine starts -------------------------------------
  const TLEDRAFunctions& Functions() const { return functions_; }
  TLEDRAFunctions& Functions() { return functions_; }
  // Copies the definitions; refused while the engine is active.
  void SetFunctions(const TLEDRAFunctions& functions) { functions_.Assign(functions); }

  // --- Engine events (engine_event_hooks.cpp) -------------------------------------------------
  // Assigning one of these installs its hook in the engine core (the engine's own behaviour
  // is replaced); clearing it removes the hook again.
  void SetOnCryptoInit(TCryptoInitEvent handler);
  void SetOnEncryptBlock(TCryptoBlockEvent handler);
  void SetOnDecryptBlock(TCryptoBlockEvent handler);
  void SetOnCryptoReset(TCryptoResetEvent handler);
  void SetOnCompress(TCompressEvent handler);
  void SetOnDecompress(TDecompressEvent handler);
  void SetOnTextIndexFilter(TTextIndexFilterEvent handler);
  void SetOnTextIndexTokenFilter(TTextIndexTokenFilterEvent handler);
  void SetOnCustomFunction(TCustomFunctionEvent handler);
  const TCryptoInitEvent& OnCryptoInit() const { return on_crypto_init_; }
  const TCryptoBlockEvent& OnEncryptBlock() const { return on_encrypt_block_; }
  const TCryptoBlockEvent& OnDecryptBlock() const { return on_decrypt_block_; }
  const TCryptoResetEvent& OnCryptoReset() const { return on_crypto_reset_; }
  const TCompressEvent& OnCompress() const { return on_compress_; }
  const TDecompressEvent& OnDecompress() const { return on_decompress_; }
  const TTextIndexFilterEvent& OnTextIndexFilter() const { return on_text_index_filter_; }
  const TTextIndexTokenFilterEvent& OnTextIndexTokenFilter() const {
    return on_text_index_token_filter_;
  }
  const TCustomFunctionEvent& OnCustomFunction() const { return on_custom_function_; }

  // Read by the trigger and trigger-error hooks, which are always installed. The handlers get
  // the record being written (TLEDRARecord): a before-trigger may change its values.
  TTriggerEvent BeforeInsertTrigger, AfterInsertTrigger;
  TTriggerErrorEvent OnInsertError;
  TTriggerEvent BeforeUpdateTrigger, AfterUpdateTrigger;
  TTriggerErrorEvent OnUpdateError;
  TTriggerEvent BeforeDeleteTrigger, AfterDeleteTrigger;
  TTriggerErrorEvent OnDeleteError;

  // --- Session registry (each under the session-list lock) ----------------------------------
  void RegisterSession(TLEDRASession& session);
  void UnregisterSession(TLEDRASession& session);
  // Deactivates every registered session, from the last to the first.
  void CloseAllSessions();
  // Empty name: the default session; else the first whose name equals it, letter case ignored.
  TLEDRASession* FindSession(const std::string& name);
  // "Session name '%s' is not valid" when FindSession finds none.
  TLEDRASession& GetSession(const std::string& name);
  // The lowest free number from 0 on.
  std::int32_t AllocateSessionNumber();
  // A negative number is ignored.
  void ReleaseSessionNumber(std::int32_t number);
  std::vector<TLEDRASession*> Sessions() const;

 private:
  template <typename Value>
  void Store(Value& setting, Value value);
  // The hooks that stay installed for the object's lifetime.
  void InstallPermanentHooks();
  // Every assignable event cleared; the hooks they installed go with them.
  void ClearHookEvents();

  mutable std::recursive_mutex instance_lock_;
  mutable std::recursive_mutex session_list_lock_;
  std::vector<TLEDRASession*> sessions_;
  std::vector<bool> session_numbers_;

  TLEDRAFunctions functions_;
  TCryptoInitEvent on_crypto_init_;
  TCryptoBlockEvent on_encrypt_block_;
  TCryptoBlockEvent on_decrypt_block_;
  TCryptoResetEvent on_crypto_reset_;
  TCompressEvent on_compress_;
  TDecompressEvent on_decompress_;
  TTextIndexFilterEvent on_text_index_filter_;
  TTextIndexTokenFilterEvent on_text_index_token_filter_;
  TCustomFunctionEvent on_custom_function_;

  TEngineType engine_type_ = etClient;
  bool filter_record_counts_ = true;
  std::string lock_file_name_;
  TServerSettings server_;
};

// The engine-wide settings object, or nullptr while no engine component exists.
TLEDRAEngineInstance* GetLEDRAEngineInstance();

}  // namespace dbc
