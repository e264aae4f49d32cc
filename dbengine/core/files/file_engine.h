// The engine object as its files see it: the limits that size and place what the files hold,
// the signature digest that marks them, the registry of shared file objects with its whole-file
// copies, and raising an engine error. The engine object implements it; the file and format
// layers reach the engine only through it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/base/error_context.h"
#include "dbengine/core/base/md5.h"

namespace dbe {

class TBaseFile;

// The engine's own signature text; its digest marks every file, backup, stream and message.
inline constexpr std::string_view kDefaultEngineSignature = "QVN Engine";

// Progress of a file copy: the caller's user data, the source file's name and a whole
// percentage.
using TCopyProgressCallback = void (*)(void* user_data, const std::string& file_name,
                                       std::int32_t percent);

// Asked before every write of an engine file; true makes the write fail as a full or failing
// disk would (9218). Tests reach the write-failure paths through it.
using TWriteFaultCallback = bool (*)(void* user_data, const std::string& file_name);

class TFileEngine {
 public:
  TFileEngine() = default;
  TFileEngine(const TFileEngine&) = delete;
  TFileEngine& operator=(const TFileEngine&) = delete;

  // Bytes and counts of the buffer caches per data, index and BLOB file.
  std::int32_t MaxDataBufferSize = 32768;
  std::int32_t MaxDataBufferCount = 8192;
  std::int32_t MaxIndexBufferSize = 65536;
  std::int32_t MaxIndexBufferCount = 8192;
  std::int32_t MaxBlobBufferSize = 32768;
  std::int32_t MaxBlobBufferCount = 8192;

  // Bytes a temporary file (a query's result table) holds in process memory; a file that grows
  // past them moves to disk.
  std::int64_t TemporaryFileMemoryBytes = 4 * 1024 * 1024;

  // --- Limits (set by Startup from LargeFileSupport; the small values until then) ------------
  // Largest size of any table file.
  std::int64_t MaxTableFileSize = 4'000'000'000;
  // Most records of a data file, also as a 64-bit value for offset arithmetic.
  std::int32_t MaxRecords = 200'000'000;
  std::int64_t MaxRecords64 = 200'000'000;
  // Byte offsets below which every lock of the lock file and of the data files is placed.
  std::int64_t LockFileLockTop = 0xFFFFFFFF;
  std::int64_t DataFileLockTop = 0xFFFFFFFF;
  // Highest semaphore number of a table.
  std::int32_t MaxSemaphores = 1024;

  // Engine code of the last operating-system failure (unsigned 16-bit held in 32 bits; for a
  // failed write, 9218, the operating system's error number) and the last socket error of a
  // remote session; the next RaiseError takes both over and clears them.
  std::atomic<std::uint32_t> LastOSError{0};
  std::atomic<std::int32_t> LastSocketError{0};

  // nullptr callback: writes fail only when the operating system's do.
  void SetWriteFaultHook(void* user_data, TWriteFaultCallback callback) {
    write_fault_user_data_ = user_data;
    write_fault_callback_ = callback;
  }
  bool WriteFails(const std::string& file_name) const {
    return write_fault_callback_ != nullptr &&
           write_fault_callback_(write_fault_user_data_, file_name);
  }

  // The MD5 digest of the engine's signature text.
  virtual const TMD5Digest& SignatureDigest() const = 0;

  // LastOSError := the engine code of the calling thread's last operating-system error; returns
  // it. The file objects call it when an operating-system call fails and return the code negated.
  virtual TErrorCode SetLastOSError() = 0;

  // Raises the engine error of the code with the names as its context.
  [[noreturn]] void RaiseError(TErrorCode code, const TErrorNames& names = {}) {
    Raise(code, names);
    std::terminate();  // Raise never returns
  }

  // The registry of shared file objects and its whole-file copies, as the engine object gives them.
  virtual bool FileExists(const std::string& name, bool in_memory) = 0;
  virtual std::int32_t CreateFile(const std::string& name, bool in_memory, bool hidden,
                                  bool temporary, TBaseFile*& file) = 0;
  virtual std::int32_t OpenFile(const std::string& name, bool in_memory, bool hidden,
                                bool temporary, bool exclusive, bool& read_only,
                                bool& read_only_by_attribute, TBaseFile*& file) = 0;
  virtual std::int32_t CloseFile(TBaseFile* file, bool in_memory, std::int32_t handle_id) = 0;
  virtual std::int32_t RenameFile(const std::string& old_name, bool in_memory,
                                  const std::string& new_name) = 0;
  virtual std::int32_t DeleteFile(const std::string& name, bool in_memory) = 0;
  virtual std::int32_t CopyOut(TBaseFile& source, std::int32_t source_handle, std::int32_t step,
                               TCopyProgressCallback progress, void* user_data, std::uint8_t level,
                               const std::string& destination_name, bool destination_in_memory) = 0;
  virtual std::int32_t CopyIn(TBaseFile& destination, std::int32_t destination_handle,
                              std::int32_t step, TCopyProgressCallback progress, void* user_data,
                              const std::string& source_name, bool source_in_memory) = 0;
  virtual std::int32_t CopyToFile(TBaseFile& source, std::int32_t source_handle, std::int32_t step,
                                  TCopyProgressCallback progress, void* user_data,
                                  std::uint8_t level, TBaseFile& destination,
                                  std::int32_t destination_handle) = 0;
  virtual std::int32_t CopyFromFile(TBaseFile& destination, std::int32_t destination_handle,
                                    std::int32_t step, TCopyProgressCallback progress,
                                    void* user_data, std::int64_t length, TBaseFile& source,
                                    std::int32_t source_handle) = 0;
  virtual std::int32_t SkipCopy(TBaseFile& file, std::int32_t handle, std::int64_t length) = 0;

 protected:
  ~TFileEngine() = default;
  // Stores the error context and throws; never returns. (A virtual call loses [[noreturn]].)
  virtual void Raise(TErrorCode code, const TErrorNames& names) = 0;

 private:
  void* write_fault_user_data_ = nullptr;
  TWriteFaultCallback write_fault_callback_ = nullptr;
};

}  // namespace dbe
