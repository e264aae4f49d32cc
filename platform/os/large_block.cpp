#include "platform/os/large_block.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace os {

LargeBlock::LargeBlock(std::size_t size) : size_(size) {
  // Mapped with a huge page's room to spare, then cut to a huge page boundary at both ends, so
  // that the kernel can back every whole 2 MB of it with one page.
  const std::size_t mapped_size = size + kHugePageBytes;
  void* mapped =
      mmap(nullptr, mapped_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::size_t head = aligned - start;
  if (head > 0) munmap(mapped, head);
  const std::size_t tail = mapped_size - head - size;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
  data_ = reinterpret_cast<std::uint8_t*>(aligned);
  // Only advice: without huge pages the block works the same, page by page.
  static_cast<void>(madvise(data_, size, MADV_HUGEPAGE));
}

LargeBlock::~LargeBlock() {
  if (data_ != nullptr) munmap(data_, size_);
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace os
