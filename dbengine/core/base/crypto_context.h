// A cipher context made by TDataEngine::CryptoInit: zero-filled bytes that only the crypto hooks
// (or the engine's Blowfish default) interpret. One owner; others may borrow a reference, as a
// table's copy of a password borrows its session's context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dbe {

class TCryptoContext {
 public:
  // Throws std::invalid_argument for a negative size.
  explicit TCryptoContext(std::int32_t size_bytes);
  TCryptoContext(TCryptoContext&&) noexcept = default;
  TCryptoContext& operator=(TCryptoContext&&) noexcept = default;
  TCryptoContext(const TCryptoContext&) = delete;
  TCryptoContext& operator=(const TCryptoContext&) = delete;

  std::int32_t Size() const { return size_bytes_; }
  // Aligned for any type, so a hook may place its own structure here.
  void* Data() { return storage_.get(); }
  const void* Data() const { return storage_.get(); }

 private:
  std::unique_ptr<std::max_align_t[]> storage_;
  std::int32_t size_bytes_;
};

}  // namespace dbe
