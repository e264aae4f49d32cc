/*
 * Opens a file through the engine, reads its bytes and size, and closes it on destruction. Read
 * and Size each hold an I/O guard on the file, and failures go through Raise, which adds the file
 * name.
 */
#include "dbengine/core/transfer/text_file_handle.h"

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/file_io_guard.h"

namespace dbe {

TTextFileHandle::TTextFileHandle(TDataEngine& engine, std::string name)
    : engine_(engine), name_(std::move(name)) {
  bool read_only = true;
  bool read_only_by_attribute = false;
  const std::int32_t handle = engine_.OpenFile(name_, false, false, false, false, read_only,
                                               read_only_by_attribute, file_);
  // A negative handle is a negated error code. When the constructor throws, the destructor does
  // not run, so nothing unopened is closed.
  if (handle < 0) Raise(handle);
  handle_ = handle;
}

TTextFileHandle::~TTextFileHandle() { engine_.CloseFile(file_, false, handle_); }

std::size_t TTextFileHandle::Read(std::span<std::uint8_t> bytes) {
  TFileIOGuard guard(*file_);
  const std::int32_t count =
      file_->Read(handle_, bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (count < 0) Raise(-engine_.SetLastOSError());
  return static_cast<std::size_t>(count);
}

std::int64_t TTextFileHandle::Size() {
  TFileIOGuard guard(*file_);
  // The offset of the end is the size. Seeking back means that the next Read starts at byte 0.
  const std::int64_t size = file_->Seek(handle_, TBaseFile::kFromEnd, 0);
  if (size < 0 || file_->Seek(handle_, TBaseFile::kFromBeginning, 0) < 0) {
    Raise(-engine_.SetLastOSError());
  }
  return size;
}

void TTextFileHandle::Raise(std::int32_t negated_code) const {
  // A short transfer without an operating-system error still fails, as access denied.
  const TErrorCode code = negated_code < 0 ? static_cast<TErrorCode>(-negated_code) : 0;
  engine_.RaiseError(code != 0 ? code : LEDRA_OSEACCES, {.TableName = name_});
}

}  // namespace dbe
