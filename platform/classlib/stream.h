// The class library's streams: the abstract byte stream with its position and size, and the
// memory stream. Positions and sizes are 64-bit; Read and Write move at most count bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classlib/exception.h"

namespace classlib {

// A stream that could not read or write all the bytes asked for.
class EStreamError : public Exception {
 public:
  explicit EStreamError(const std::string& message) : Exception(message) {}
};

enum TSeekOrigin : std::uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // The bytes read (fewer at the end).
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  // The bytes written.
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  // The new position; a stream may let it go past the end.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(std::int64_t size) = 0;
  // By default: seek to the end and back.
  virtual std::int64_t Size();

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
  // EStreamError "Stream read error" / "Stream write error" unless every byte moves.
  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Everything from the position to the end.
  std::vector<std::uint8_t> ReadRest();

 protected:
  TStream() = default;
};

class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  void Clear() { bytes_.clear(); position_ = 0; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace classlib
