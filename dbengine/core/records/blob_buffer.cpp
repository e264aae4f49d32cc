#include "dbengine/core/records/blob_buffer.h"

#include <limits>

#include "dbengine/core/engine/data_engine.h"

namespace dbe {

TBlobBuffer::TBlobBuffer(const TFieldDescriptor& field, std::int32_t handle,
                         TBlobFieldSource source)
    : Field(field), handle_(handle), field_source_(source) {}

void TBlobBuffer::Reuse(const TFieldDescriptor& field, std::int32_t handle,
                        TBlobFieldSource source) {
  Modified = false;
  RevisionTag = 0;
  // Mostly the field the buffer served last: the same unchanged entry of a list is known equal,
  // and comparing costs less than copying the description's texts.
  const bool same_entry = source.Generation != 0 && source.Entry == field_source_.Entry &&
                          source.Generation == field_source_.Generation;
  if (!same_entry && !(Field == field)) Field = field;
  field_source_ = source;
  FirstBlock = 0;
  RecordNumber = 0;
  Data.clear();
  Views.clear();
  ViewedSize = 0;
  ViewGeneration = 0;
  RecordID = 0;
  BeforeImage.clear();
  Mode = kBlobRead;
  OpenCount = 0;
  AutoFree = false;
  ServerHandle = 0;
  handle_ = handle;
}

void TBlobBuffer::SetSize(std::int32_t size) {
  if (size == Size()) return;
  Modified = true;
  Data.resize(static_cast<std::size_t>(size < 0 ? 0 : size), 0);
}

std::vector<std::uint8_t> TBlobBuffer::StoredForm(TDataEngine& engine) const {
  if (Field.Compression == 0 || Data.empty()) return Data;
  return engine.Compress(Data, Field.Compression);
}

void TBlobBuffer::Decompress(TDataEngine& engine) {
  if (Field.Compression == 0 || Data.empty()) return;
  // Sizes are 32-bit: no value can inflate beyond that.
  Data = engine.Decompress(Data, static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()));
}

}  // namespace dbe
