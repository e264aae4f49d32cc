// The one engine object of the process: engine-wide settings, sessions, file registries, locales,
// hooks and the error context of the error being raised. Reached through Engine().
// Thread safety: the error context is written only under the error-context lock; the pending
// operating-system and socket errors are atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/critical_section.h"
#include "dbengine/core/error_codes.h"
#include "dbengine/core/error_context.h"
#include "dbengine/core/memory_file.h"
#include "dbengine/core/physical_file.h"

namespace dbe {

// Progress of a file copy: the caller's user data, the source file's name and a whole
// percentage.
using TCopyProgressCallback = void (*)(void* user_data, const std::string& file_name,
                                       std::int32_t percent);

class TDataEngine {
 public:
  TDataEngine() = default;
  ~TDataEngine() = default;
  TDataEngine(const TDataEngine&) = delete;
  TDataEngine& operator=(const TDataEngine&) = delete;

  // Engine code of the last operating-system failure (unsigned 16-bit held in 32 bits) and the
  // last socket error of a remote session; the next RaiseError takes both over and clears them.
  std::atomic<std::uint32_t> LastOSError{0};
  std::atomic<std::int32_t> LastSocketError{0};

  // LastOSError := the engine code of the calling thread's last operating-system error; returns
  // it. The file objects call it when an operating-system call fails and return the code negated.
  TErrorCode SetLastOSError();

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

  // The code an engine exception carries; LEDRA_OSUNKNOWN for every other exception.
  static TErrorCode GetErrorCode(const std::exception& error);

  // The error-context lock may be entered again by its holder, so a holder may raise.
  void LockErrorContext();
  void UnlockErrorContext();

  void SetErrorContext(TErrorCode code, std::int32_t os_code, std::int32_t socket_code,
                       const TErrorNames& names);
  void ClearErrorContext();
  const TErrorContext& ErrorContext() const { return error_context_; }

  // Compression with the engine's default at the level (1-9); any failure raises 15001.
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
  bool FileExists(const std::string& name, bool in_memory);
  // Creates (or empties) the file exclusively; refused while the name is registered and open.
  std::int32_t CreateFile(const std::string& name, bool in_memory, bool hidden, bool temporary,
                          TBaseFile*& file);
  // Opens a handle id; refused when the file is open and either it or this request is exclusive.
  // read_only: the request in, whether the file is used read-only out.
  std::int32_t OpenFile(const std::string& name, bool in_memory, bool hidden, bool temporary,
                        bool exclusive, bool& read_only, bool& read_only_by_attribute,
                        TBaseFile*& file);
  // Closes the handle id. At the last close a temporary file is deleted and every disk file
  // object is freed; a memory file keeps its contents. -11010 for a file not registered or
  // not open.
  std::int32_t CloseFile(TBaseFile* file, bool in_memory, std::int32_t handle_id);
  // Refused (-11013) when the new name is registered or the old one open.
  std::int32_t RenameFile(const std::string& old_name, bool in_memory,
                          const std::string& new_name);
  // Refused (-11013) while open.
  std::int32_t DeleteFile(const std::string& name, bool in_memory);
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
                       const std::string& destination_name, bool destination_in_memory);
  // Writes the named copy (opened exclusively), decompressed when compressed, over the
  // destination from offset 0.
  std::int32_t CopyIn(TBaseFile& destination, std::int32_t destination_handle, std::int32_t step,
                      TCopyProgressCallback progress, void* user_data,
                      const std::string& source_name, bool source_in_memory);
  // Writes the whole source at the destination's current position.
  std::int32_t CopyToFile(TBaseFile& source, std::int32_t source_handle, std::int32_t step,
                          TCopyProgressCallback progress, void* user_data, std::uint8_t level,
                          TBaseFile& destination, std::int32_t destination_handle);
  // Reads a stored copy at the source's position and writes its first length uncompressed bytes
  // over the destination from offset 0.
  std::int32_t CopyFromFile(TBaseFile& destination, std::int32_t destination_handle,
                            std::int32_t step, TCopyProgressCallback progress, void* user_data,
                            std::int64_t length, TBaseFile& source, std::int32_t source_handle);
  // Reads past a stored copy of that uncompressed length.
  std::int32_t SkipCopy(TBaseFile& file, std::int32_t handle, std::int64_t length);

 private:
  TCriticalSection error_context_lock_;
  TErrorContext error_context_;

  template <typename File>
  struct FileRegistry {
    TCriticalSection lock;
    std::vector<std::unique_ptr<File>> files;  // sorted by name
  };
  FileRegistry<TPhysicalFile> disk_files_;
  FileRegistry<TMemoryFile> memory_files_;
};

}  // namespace dbe
