// Raw reads, writes, seeks and syncs on an open descriptor, as the engine's file layer needs them.
// Every call that fails returns -1 (or false) and leaves errno in os::LastErrorCode().
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "file_descriptor.h"

namespace os {

enum class FileAccess { kRead, kReadWrite };

// Opens an existing file (never creates it). Close-on-exec.
FileDescriptor OpenExistingFile(const std::string& path, FileAccess access);

// Opens the file for reading and writing, creating it when missing; the contents are kept.
FileDescriptor OpenOrCreateFile(const std::string& path);

// Creates a file that must not exist yet (fails with EEXIST otherwise).
FileDescriptor CreateNewFile(const std::string& path);

// Reads until count bytes arrived or the end of the file; the bytes read, -1 on failure.
std::int64_t ReadFully(int fd, void* buffer, std::int64_t count);

// Writes all count bytes; count on success, -1 on failure.
std::int64_t WriteFully(int fd, const void* buffer, std::int64_t count);

// As the two above, at the offset, leaving the descriptor's position where it was.
std::int64_t ReadFullyAt(int fd, void* buffer, std::int64_t count, std::int64_t offset);
std::int64_t WriteFullyAt(int fd, const void* buffer, std::int64_t count, std::int64_t offset);

// Bytes to write, one piece of a gathered write.
struct WritePiece {
  const void* bytes = nullptr;
  std::int64_t count = 0;
};

// Writes the pieces one after the other from the offset on, as one write of their bytes joined
// would, without joining them first (few system calls for many pieces); the bytes written (all
// of them) on success, -1 on failure, with some of them maybe written. The position stays.
std::int64_t WriteGatheredAt(int fd, std::span<const WritePiece> pieces, std::int64_t offset);

// Writes a whole byte string; false on failure.
inline bool WriteBytes(int fd, std::string_view bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  return WriteFully(fd, bytes.data(), size) == size;
}

enum class SeekOrigin { kBegin = 0, kCurrent = 1, kEnd = 2 };

// The new position, -1 on failure (e.g. a position below 0).
std::int64_t SeekDescriptor(int fd, SeekOrigin origin, std::int64_t offset);

// Cuts (or extends) the file at the descriptor's current position.
bool TruncateAtPosition(int fd);

// Sets the file's size; the position is not moved.
bool TruncateTo(int fd, std::int64_t size_bytes);

// Writes the file's data and metadata through to the device.
bool SyncDescriptor(int fd);

}  // namespace os
