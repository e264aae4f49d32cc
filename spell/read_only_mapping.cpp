/*
 * Turns a path into an owned view of the file's bytes: Map creates the object only after the open,
 * the size check and the mapping have succeeded, so the destructor has a view of size_ bytes to
 * unmap.
 */
#include "read_only_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/os/descriptor_io.h"

namespace spell {

std::unique_ptr<ReadOnlyMapping> ReadOnlyMapping::Map(const std::string& path) {
  const os::FileDescriptor file = os::OpenExistingFile(path, os::FileAccess::kRead);
  if (!file.IsOpen()) return nullptr;
  struct stat info {};
  // mmap refuses a length of zero, so an empty file ends here.
  if (::fstat(file.Get(), &info) != 0 || info.st_size <= 0) return nullptr;
  const auto size = static_cast<std::size_t>(info.st_size);
  void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
  if (view == MAP_FAILED) return nullptr;
  // The mapping keeps the file's pages; the descriptor is not needed past this point.
  return std::unique_ptr<ReadOnlyMapping>(
      new ReadOnlyMapping(static_cast<const unsigned char*>(view), size));
}

ReadOnlyMapping::~ReadOnlyMapping() {
  ::munmap(const_cast<unsigned char*>(data_), size_);
}

}  // namespace spell
