// TValueBuffer: the value bytes of one expression node. A value of up to kInlineBytes (every
// fixed-width type, a GUID's text) lives inside the node; a larger one moves the bytes to the
// heap, and that storage is kept for later values until Release, so evaluating a node record
// after record allocates only when a value outgrows every one before it.
// It reads like a byte vector (size, data, begin, end, []), so value code indexes it the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dbe {

class TValueBuffer {
 public:
  static constexpr std::size_t kInlineBytes = 40;

  TValueBuffer() = default;
  TValueBuffer(const TValueBuffer&) = delete;
  TValueBuffer& operator=(const TValueBuffer&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Never null, even when empty.
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::uint8_t* begin() { return data_; }
  std::uint8_t* end() { return data_ + size_; }
  const std::uint8_t* begin() const { return data_; }
  const std::uint8_t* end() const { return data_ + size_; }
  // Requires: index < size().
  std::uint8_t& operator[](std::size_t index) { return data_[index]; }
  const std::uint8_t& operator[](std::size_t index) const { return data_[index]; }

  // Bytes the storage holds: kInlineBytes until a value outgrows them.
  std::size_t Capacity() const { return capacity_; }
  // Keeps the first min(old, new size) bytes; bytes beyond the old size read zero. Shrinking
  // keeps the storage.
  void Resize(std::size_t size);
  // Size 0, back to the inline bytes; frees the heap storage.
  void Release();
  // Exchanges the values and storages of two buffers without copying heap bytes.
  void Swap(TValueBuffer& other) noexcept;

 private:
  std::array<std::uint8_t, kInlineBytes> inline_{};
  std::unique_ptr<std::uint8_t[]> heap_;  // null while the inline bytes serve
  // inline_ or heap_: a plain pointer keeps every access free of a branch. Copying and moving
  // are deleted, so it never points into another buffer.
  std::uint8_t* data_ = inline_.data();
  std::size_t capacity_ = kInlineBytes;
  std::size_t size_ = 0;
};

}  // namespace dbe
