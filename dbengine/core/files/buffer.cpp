#include "dbengine/core/files/buffer.h"

#include <algorithm>
#include <cstring>

#include "dbengine/core/base/byte_functions.h"
#include "dbengine/core/files/buffered_file.h"

namespace dbe {

TBuffer::TBuffer(TBufferedFile& owner) : Owner(owner) {
  SetDataSize(owner.GetBufferDataSize());
}

void TBuffer::SetDataSize(std::int32_t size) {
  if (size > Allocated()) ResizeBuffer(size, data_, false);
  DataSize = size;
}

void TBuffer::Assign(const TBuffer& other) {
  Modified = other.Modified;
  Number = other.Number;
  const std::int32_t count = std::min(DataSize, other.DataSize);
  if (count > 0) std::memcpy(Data(), other.Data(), static_cast<std::size_t>(count));
}

void TBuffer::SetData(const void* source) {
  if (DataSize > 0) std::memcpy(Data(), source, static_cast<std::size_t>(DataSize));
  Modified = true;
}

void TBuffer::GetData(void* destination) const {
  if (DataSize > 0) std::memcpy(destination, Data(), static_cast<std::size_t>(DataSize));
}

void TBuffer::Clear(std::uint8_t /*init_arg*/) {
  std::fill(data_.begin(), data_.end(), std::uint8_t{0});
  Queued = false;
  Keep = false;
  Modified = false;
}

void TBuffer::LoadFrom(const std::uint8_t* source) {
  if (PinCount > 0 || Modified || Keep) {
    Keep = false;
    return;
  }
  const std::int32_t count = std::min(Owner.GetBufferDataSize(), Allocated());
  if (count > 0) std::memcpy(Data(), source, static_cast<std::size_t>(count));
  Modified = false;
}

void TBuffer::SaveTo(std::uint8_t* destination) {
  const std::int32_t count = std::min(Owner.GetBufferDataSize(), Allocated());
  if (count > 0) std::memcpy(destination, Data(), static_cast<std::size_t>(count));
  Queued = false;
  Modified = false;
}

bool TBuffer::SameAs(const TBuffer& other) const {
  return other.DataSize >= DataSize && SameAsData(other.Data());
}

bool TBuffer::SameAsData(const void* data) const {
  return DataSize <= 0 || std::memcmp(Data(), data, static_cast<std::size_t>(DataSize)) == 0;
}

}  // namespace dbe
