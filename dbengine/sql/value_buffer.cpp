#include "dbengine/sql/value_buffer.h"

#include <algorithm>
#include <utility>

namespace dbe {

void TValueBuffer::Resize(std::size_t size) {
  if (size > capacity_) {
    // The first move to the heap takes the exact size; later growth at least doubles, so a value
    // that creeps up record by record reallocates only a few times.
    const std::size_t capacity = heap_ ? std::max(size, 2 * capacity_) : size;
    auto storage = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::copy_n(data_, size_, storage.get());
    heap_ = std::move(storage);
    data_ = heap_.get();
    capacity_ = capacity;
  }
  if (size > size_) std::fill(data_ + size_, data_ + size, std::uint8_t{0});
  size_ = size;
}

void TValueBuffer::Release() {
  heap_.reset();
  data_ = inline_.data();
  capacity_ = kInlineBytes;
  size_ = 0;
}

void TValueBuffer::Swap(TValueBuffer& other) noexcept {
  std::swap(inline_, other.inline_);
  std::swap(heap_, other.heap_);
  std::swap(capacity_, other.capacity_);
  std::swap(size_, other.size_);
  data_ = heap_ ? heap_.get() : inline_.data();
  other.data_ = other.heap_ ? other.heap_.get() : other.inline_.data();
}

}  // namespace dbe
