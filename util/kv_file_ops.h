// Whole-file operations shared by the log, the clip store and the clip actions: a file's size,
// appending the head of one file to another, copying. Paths are the program's text.
// None of them raises: failure is their result.
#pragma once

#include <cstdint>
#include <string>

// The size of a regular file in bytes (64-bit, so files past 2 GiB included); 0 when it cannot be
// opened (a folder or special file included).
std::int64_t KV_GetFileSize(const char* path);

// Appends the first `count` bytes of the source file to the end of the target, which is
// created when missing; the whole source when count is 0 or less or beyond its size. True when
// every byte to copy was written. Holes of a sparse source stay holes in the target.
bool KV_AppendFileHead(const char* source, const char* target, std::int64_t count);

// Copies a file. With failIfExists an existing target is an error and the target is created
// exclusively; without it an existing target is replaced as a whole.
bool Kvb_CopyFile(const std::string& source, const std::string& target, bool failIfExists);
