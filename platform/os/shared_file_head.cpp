#include "platform/os/shared_file_head.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <bit>
#include <utility>

namespace os {

SharedFileHead::SharedFileHead(int descriptor, std::size_t bytes) {
  struct stat status {};
  if (bytes == 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size < static_cast<off_t>(bytes)) {
    return;
  }
  void* mapped = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, descriptor, 0);
  if (mapped == MAP_FAILED) return;
  data_ = mapped;
  size_ = bytes;
}

SharedFileHead::~SharedFileHead() { Unmap(); }

SharedFileHead::SharedFileHead(SharedFileHead&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SharedFileHead& SharedFileHead::operator=(SharedFileHead&& other) noexcept {
  if (this != &other) {
    Unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SharedFileHead::Unmap() {
  if (data_ != nullptr) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

std::uint32_t SharedFileHead::LoadUInt32LE(std::size_t offset) const {
  // Another process writes the word while this one reads it: one aligned load sees it whole,
  // and acquire keeps later reads of the caches after it. The mapping is read-only, so the
  // word is only ever loaded.
  auto* word = static_cast<std::uint32_t*>(data_) + offset / 4;
  const std::uint32_t value = std::atomic_ref<std::uint32_t>(*word).load(std::memory_order_acquire);
  if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(value);
  return value;
}

}  // namespace os
