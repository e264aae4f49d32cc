// The buffered file's appended images: a shared cache cannot write a modified buffer before the
// commit, so a transaction that appends many records would hold each in a buffer of its own
// until then, the cache growing by every one. Instead, when the cache is full, the oldest
// appended buffer's image moves to TAppendedImages (consecutive numbers, back to back) and the
// buffer is reused. A miss on such a number loads it from there; a buffer modified again
// supersedes the image until the flush folds it back; the flush writes the images as they lie.
//
// The images hold only numbers the running operation has not kept (a rollback of it then never
// needs them back), and they go wherever the cache's buffers go: a clear, a close, a cut back.
#include <algorithm>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/files/pre_image_log.h"
#include "dbengine/core/files/table_file_owner.h"

namespace dbe {
namespace {

// Entries of folded buffers the dirty list keeps before it is worth a pass to drop them.
constexpr std::size_t kMostStaleQueued = 64;

}  // namespace

TBuffer* TBufferedFile::FoldForRoom() {
  if (Exclusive || appended_written_ || !FoldsAppendedBuffers()) return nullptr;
  const std::int32_t number = appended_.Empty() ? fold_from_ : appended_.End();
  if (number <= 0 || number > GetLastBufferNumber()) return nullptr;
  TBuffer* buffer = FindCached(number);
  if (buffer == nullptr || !buffer->Modified || !buffer->Queued || buffer->Keep ||
      buffer->PinCount > 0) {
    return nullptr;
  }
  if (pre_images_ != nullptr && !pre_images_->KeepsNothing && pre_images_->HeldMark(number) != 0) {
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(GetBufferSize());
  if (!appended_.Empty() && appended_.ImageBytes() != size) return nullptr;
  std::uint8_t* room = appended_.Append(number, size);
  try {
    buffer->SaveTo(room);  // clears Modified and Queued
  } catch (...) {
    appended_.CutFrom(number);
    buffer->Modified = buffer->Queued = true;
    throw;
  }
  // Its entry stays in the dirty list; once most entries are such, they go, so that the list
  // stays near the cache's size instead of growing by every record (fresh memory each time).
  if (++stale_queued_ > kMostStaleQueued && 2 * stale_queued_ > dirty_.size()) DropStaleQueued();
  return buffer;
}

void TBufferedFile::FoldQueuedIntoAppended() {
  bool folded = false;
  for (TQueuedBuffer& queued : dirty_) {
    TBuffer* buffer = queued.Buffer;
    // A pinned one stays queued: its run raises as it would have.
    if (!appended_.Holds(queued.Number) || buffer->PinCount > 0) continue;
    buffer->SaveTo(appended_.Image(queued.Number));
    buffer->Keep = false;
    ReconsiderForReuse(*buffer);
    queued.Buffer = nullptr;
    folded = true;
  }
  if (folded) {
    std::erase_if(dirty_, [](const TQueuedBuffer& queued) { return queued.Buffer == nullptr; });
  }
}

void TBufferedFile::WriteAppended() {
  const std::int64_t size = GetBufferSize();
  // A rollback may have cut the file back below the images' end since.
  const std::int32_t end = std::min(appended_.End(), GetLastBufferNumber() + 1);
  if (pre_images_ != nullptr && end > appended_.First()) {
    // Not the running operation's buffers: they stay on disk if it fails.
    pre_images_->WritingRun = true;
    pre_images_->KeptEnd =
        std::max(pre_images_->KeptEnd, GetDataOffset() + std::int64_t{end - 1} * size);
  }
  try {
    appended_.ForEachRun(end, [&](std::int32_t first, std::span<const std::uint8_t> images) {
      TFileIOGuard io(*this);
      Seek(TBaseFile::kFromBeginning, GetDataOffset() + std::int64_t{first - 1} * size);
      WriteBuffer(images.data(), static_cast<std::int32_t>(images.size()));
    });
  } catch (...) {
    // Every image stays to be written again.
    if (pre_images_ != nullptr) pre_images_->WritingRun = false;
    throw;
  }
  if (pre_images_ != nullptr) pre_images_->WritingRun = false;
  Table.Written = true;
  if (write_undo_ != nullptr) {
    appended_written_ = true;
  } else {
    ForgetAppended();
  }
}

void TBufferedFile::DropStaleQueued() {
  std::erase_if(dirty_, [](const TQueuedBuffer& queued) {
    return !queued.Buffer->Queued || queued.Buffer->Number != queued.Number;
  });
  stale_queued_ = 0;
}

void TBufferedFile::ForgetAppended() {
  appended_.Clear();
  appended_written_ = false;
  fold_from_ = 0;
}

}  // namespace dbe
