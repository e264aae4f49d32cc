// A slice of a flush written straight from the rooms of the written images. A file that keeps
// the images of what it writes (index and BLOB pages) would otherwise stage each page in the
// write area and copy it again into its image after the write: here each page is staged in the
// room its next image takes, and the file gets the slice as pieces from there in one gathered
// write, so a commit copies each page once (its SaveTo) instead of twice.
//
// Order matters: the flush's undo takes what the write changes first, handing over the images
// it overwrites (their rooms stay as they are until the undo ends), and only then are the rooms
// of the next images taken, so no staging writes over an image the undo still holds.
#include <algorithm>
#include <cstring>

#include "dbengine/core/files/base_file.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/files/pre_image_log.h"

namespace dbe {

void TBufferedFile::WriteSliceFromImages(std::span<const TQueuedBuffer> slice,
                                         std::int32_t count) {
  const std::int64_t size = GetBufferSize();
  const auto image_bytes = static_cast<std::size_t>(size);
  const std::int32_t slice_first = slice.front().Number;
  const std::int64_t slice_start = GetDataOffset() + (slice_first - 1) * size;
  const auto slice_bytes = static_cast<std::int32_t>(count * size);
  std::vector<os::WritePiece>& pieces = write_pieces_;
  pieces.assign(static_cast<std::size_t>(count), os::WritePiece{});
  const auto piece_of = [&](std::int32_t number) -> os::WritePiece& {
    return pieces[static_cast<std::size_t>(number - slice_first)];
  };
  // Bridged numbers go as their images lie; taken before the undo hands them over (the bytes
  // stay where they are until the undo ends, after the write).
  for (std::size_t i = 1; i < slice.size(); ++i) {
    for (std::int32_t n = slice[i - 1].Number + 1; n < slice[i].Number; ++n) {
      piece_of(n) = {written_images_.Find(n), size};
    }
  }
  if (write_undo_ != nullptr) {
    // Bridged numbers get the bytes the file holds already: the undo keeps only the stretches
    // of queued buffers, and the bridged images stay where they are, known, with no copy.
    TFileIOGuard io(*this);
    for (std::size_t i = 0; i < slice.size();) {
      std::size_t end = i + 1;
      while (end < slice.size() && slice[end].Number == slice[end - 1].Number + 1) ++end;
      Seek(TBaseFile::kFromBeginning, slice_start + (slice[i].Number - slice_first) * size);
      KeepOverwrittenBytes(static_cast<std::int32_t>(
          (std::int64_t{slice[end - 1].Number} - slice[i].Number + 1) * size));
      i = end;
    }
  }
  const bool whole_images = SavesWholeBuffers();
  for (const TQueuedBuffer& queued : slice) {
    const std::int64_t position = slice_start + (queued.Number - slice_first) * size;
    std::uint8_t* room = written_images_.StagingRoom(queued.Number, image_bytes);
    if (room == nullptr) {
      // A page the images have no room for (past their bound) is staged in the write area,
      // grown only then: mostly every page has its room, and a grown area is fresh pages. Grown
      // at the slice's first such page, before any piece points into it.
      if (write_area_.size() < static_cast<std::size_t>(slice_bytes)) {
        write_area_.resize(static_cast<std::size_t>(slice_bytes));
      }
      room = write_area_.data() + (position - slice_start);
    }
    // A room taken is no image until the write ends (StagingRoom): a refusal below leaves it
    // unknown, to be read from the file.
    if (!whole_images) std::memset(room, 0, image_bytes);
    StageForWrite(*queued.Buffer, position, room);
    piece_of(queued.Number) = {room, size};
  }
  NoteRunWrite(slice);
  {
    TFileIOGuard io(*this);
    Seek(TBaseFile::kFromBeginning, slice_start);
    BeforeWrite(slice_start, slice_bytes);
    TEngineFile::WriteGathered(pieces);
  }
  if (pre_images_ != nullptr) pre_images_->WritingRun = false;
  NoteWrittenRun(slice);
  // The file holds the pieces now: a piece in its number's room becomes the image as it lies;
  // a bridged image the undo took, or a page staged in the write area, is kept as a copy.
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t number = slice_first + i;
    const os::WritePiece& piece = piece_of(number);
    const auto* bytes = static_cast<const std::uint8_t*>(piece.bytes);
    if (written_images_.HoldsRoom(number, bytes)) {
      written_images_.MarkKnown(number);
    } else {
      written_images_.Keep(number, std::span(bytes, image_bytes));
    }
  }
}

}  // namespace dbe
