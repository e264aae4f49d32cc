// The thin operating-system file calls under the engine's physical files, with the engine's
// sharing and locking rules: an exclusive open or a create excludes every other open of the file,
// in this process or another; byte-range locks are exclusive, never wait, are refused for any
// overlap (through another process, another open or the same one), are released only by the
// exact range and vanish with the handle or the process.
//
// How that maps to Linux:
// - Sharing: every open takes the file's whole-file share lock (flock), shared or exclusive
//   without waiting; a refused claim fails the open with EWOULDBLOCK (access denied). flock never
//   meets the byte-range locks on local file systems, so it takes none of the engine's ranges.
// - Byte ranges: an open-file-description lock for other opens and processes, plus the process
//   table (ProcessRegionLocks) for the same-process cases. The kernel grants only shared range
//   locks through a descriptor opened read-only; such a handle's ranges exclude writers' locks
//   and every lock of this process, but not another process's read-only handle.
// - The hidden and temporary attributes and the sequential-scan hint have no counterpart here:
//   the flags are accepted and not applied.
//
// Calls that fail leave errno for GetOSError() and OSErrorToEngineCode(). Paths are Windows-1252
// text; '/' and '\' both separate names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/files/os_file_handle.h"
#include "platform/os/descriptor_io.h"

namespace dbe {

// 1 when the file is read-only, 0 when not, -1 (ENOENT) when it does not exist.
int GetFileReadOnly(const std::string& name);

// The last-write time in local time as a DOS date-time (times outside 1980-2107 are clamped to
// the nearest one it can hold); -1 when the file is missing or a directory.
std::int32_t GetOSFileAge(const std::string& name);

// A file (not a directory) of that name exists.
bool OSFileExists(const std::string& name);
// The open file still has a name in some folder: false once it was removed, or replaced by
// another file of its name, under the handle (or when the system cannot say).
bool FileHandleStillNamed(const OSFileHandle& handle);

// Opens an existing file for reading (read_only) or reading and writing, shared or exclusive.
// A closed handle on failure.
OSFileHandle OpenFileHandle(const std::string& name, bool read_only, bool exclusive, bool temporary,
                            bool hidden);

// Creates the file, or empties an existing one, for reading and writing, exclusively. An existing
// file that someone else holds open is refused and left as it was.
OSFileHandle CreateFileHandle(const std::string& name, bool temporary, bool hidden);

// Creates a file whose name must be new (EEXIST when taken), for reading and writing, exclusively.
OSFileHandle CreateNewFileHandle(const std::string& name);

// Makes a new file of that name holding the bytes, in one step that no other opener sees
// half-done: the bytes go to a new file beside it, which is renamed into place unless the name
// is taken by then (EEXIST: the existing file wins and is left as it was), and then synced.
bool PublishNewFile(const std::string& name, std::span<const std::uint8_t> bytes);

bool CloseFileHandle(OSFileHandle& handle);
// Delete and rename refuse (EWOULDBLOCK, access denied) a file that any open holds, in this
// process or another: they claim the file's share lock exclusively across the operation.
bool DeleteFileByName(const std::string& name);
// Never replaces an existing file: a taken new name fails with EEXIST.
bool RenameFileByName(const std::string& old_name, const std::string& new_name);
// Renames the file over the target in one step, so that an opener finds the old target or the
// new one whole; refused (EWOULDBLOCK) while any open holds the target.
bool ReplaceFileByName(const std::string& old_name, const std::string& target_name);

// Requires offset >= 0 and length >= 1 (anything else is refused).
bool LockFileRegion(OSFileHandle& handle, std::int64_t offset, std::int64_t length);
bool UnlockFileRegion(OSFileHandle& handle, std::int64_t offset, std::int64_t length);

// Origin 0 from the start, 1 from the current position, 2 from the end. The new position, or -1.
std::int64_t SeekFileHandle(OSFileHandle& handle, std::uint16_t origin, std::int64_t offset);
// Bytes transferred at the handle's position; -1 on failure (also for a negative count).
std::int32_t ReadFileHandle(OSFileHandle& handle, void* buffer, std::int32_t count);
std::int32_t WriteFileHandle(OSFileHandle& handle, const void* buffer, std::int32_t count);
// As the two above at the offset; the handle's position does not move.
std::int32_t ReadFileHandleAt(OSFileHandle& handle, void* buffer, std::int32_t count,
                              std::int64_t offset);
std::int32_t WriteFileHandleAt(OSFileHandle& handle, const void* buffer, std::int32_t count,
                               std::int64_t offset);
// As WriteFileHandleAt, the pieces' bytes one after the other (os::WriteGatheredAt).
std::int32_t WriteFileHandleGatheredAt(OSFileHandle& handle, std::span<const os::WritePiece> pieces,
                                       std::int64_t offset);
// Ends the file at the handle's position.
bool TruncateFileHandle(OSFileHandle& handle);
bool FlushFileHandle(OSFileHandle& handle);

// Whether a file system of that type (statfs's f_type) is served over a network, where a
// client may keep file pages another host changed until it takes a lock: NFS, SMB/CIFS, AFS,
// Coda, Ceph, 9P, Lustre, GlusterFS-style user-space mounts and the like.
bool IsNetworkFileSystemType(std::int64_t type);
// The open handle's file lies on such a file system, or the system cannot say.
bool OnNetworkFileSystem(const OSFileHandle& handle);

// Fills the list with the names of the files (no folders, no hidden files) that match the mask's
// last part ('*' any run, '?' one character, letters in either case), in name order; without
// keep_extensions each name loses its extension.
void ListFileNames(std::vector<std::string>& list, const std::string& mask, bool keep_extensions);

// The last operating-system error (errno).
int GetOSError();

}  // namespace dbe
