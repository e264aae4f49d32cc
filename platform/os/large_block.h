// Large zero-filled blocks of anonymous memory that the kernel may back with huge pages: one
// page fault per 2 MB instead of one per 4 KB when a big cache fills.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

class LargeBlock {
 public:
  // The huge page size blocks are meant to be multiples of.
  static constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

  // size bytes (a multiple of 4 KB), zero-filled; throws std::bad_alloc when the memory is not
  // there.
  explicit LargeBlock(std::size_t size);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace os
