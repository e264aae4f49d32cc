// The stream over one BLOB or memo field of an engine dataset's current record: reads and
// writes the field's data in place through the cursor. It must be freed before the dataset
// moves to another record; a BLOB it changed stays open until the record is posted or
// cancelled.
#pragma once

#include <cstdint>
#include <span>

#include "platform/classlib/data_set_types.h"
#include "platform/classlib/stream.h"

namespace classlib {
class TBlobField;
class TField;
}  // namespace classlib

namespace dbc {

class TLEDRABaseDataSet;
class TLEDRADataSet;

class TLEDRABlobStream final : public classlib::TStream {
 public:
  // "Field '%s' cannot be modified" for a writing mode on a read-only field; "Table is not in
  // edit or insert mode" for one on a table that is not editing. Write mode empties the BLOB.
  TLEDRABlobStream(classlib::TField& field, classlib::TBlobStreamMode mode);
  ~TLEDRABlobStream() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  // The new position, not clamped to the BLOB.
  std::int64_t Seek(std::int64_t offset, classlib::TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;
  std::int64_t Size() override { return GetBlobSize(); }
  // Cuts the BLOB at the position.
  void Truncate();
  // 0 when not opened.
  std::int64_t GetBlobSize();

 private:
  // BLOB offsets are 32-bit in the engine.
  static std::int32_t Clamp32(std::int64_t value);

  classlib::TBlobField* field_;
  TLEDRADataSet* data_set_;
  std::span<std::uint8_t> record_;
  std::int32_t field_no_;
  bool opened_ = false;
  bool modified_ = false;
  std::int64_t position_ = 0;
};

}  // namespace dbc
