// Writing a block of memory to a file in one call.
#pragma once

#include <cstddef>
#include <string>

// Makes the file hold exactly the given bytes. The bytes go to a new file beside it that then
// replaces the old one, so a failed write leaves the old content. False, and nothing
// written, when the file cannot be written.
bool KV_WriteBufferToFile(const std::string& fileName, const void* data, std::size_t sizeBytes);
