// The whole-file copy operations of TDataEngine, plain or compressed (layout in file_copy.h).
#include "dbengine/core/engine/file_copy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/files/file_io_guard.h"
#include "platform/os/last_error.h"

namespace dbe {
namespace {

// The length is stated because the closing null character belongs to the marker text; a view made
// from the literal alone would stop after 10 characters.
constexpr std::string_view kMarkerText{"LEDRA_COMP\0", 11};

// Closes a handle id of a registered file when the scope ends, also when an exception passes.
class RegisteredHandle {
 public:
  RegisteredHandle(TDataEngine& engine, TBaseFile* file, bool in_memory, std::int32_t id)
      : engine_(engine), file_(file), in_memory_(in_memory), id_(id) {}
  ~RegisteredHandle() { engine_.CloseFile(file_, in_memory_, id_); }
  RegisteredHandle(const RegisteredHandle&) = delete;
  RegisteredHandle& operator=(const RegisteredHandle&) = delete;

 private:
  TDataEngine& engine_;
  TBaseFile* file_;
  bool in_memory_;
  std::int32_t id_;
};

// Hands a copy's percentage to the optional callback. Report always calls it, Advance only when a
// step is complete, and both work from last_, so an explicit report also restarts the count
// towards the next step.
class ProgressReporter {
 public:
  ProgressReporter(TCopyProgressCallback callback, void* user_data, std::string file_name,
                   std::int32_t step)
      : callback_(callback), user_data_(user_data), file_name_(std::move(file_name)), step_(step) {}

  void Report(std::int32_t percent) {
    if (callback_ != nullptr) callback_(user_data_, file_name_, percent);
    last_ = percent;
  }

  // Reports when the share done has grown by at least the step since the last report.
  void Advance(std::int64_t done, std::int64_t total) {
    // An empty total counts as complete. With a step of 10 and a last report of 25, 66 of 200
    // bytes give 33 and stay silent, while 70 give 35 and are reported.
    const std::int32_t percent =
        total > 0 ? static_cast<std::int32_t>(std::min<double>(
                        100.0,
                        std::round(static_cast<double>(done) / static_cast<double>(total) * 100.0)))
                  : 100;
    if (percent >= last_ + step_) Report(percent);
  }

 private:
  TCopyProgressCallback callback_;
  void* user_data_;
  std::string file_name_;
  std::int32_t step_;
  std::int32_t last_ = 0;
};

// The engine's write-fault hook refuses copies' writes as it refuses the table files'. A write
// the system refused leaves its reason for the error raised next, which tells a full disk from
// a failing one.
bool WriteAll(TDataEngine& engine, TBaseFile& file, std::int32_t handle, const void* data,
              std::size_t count) {
  // A refusal by the hook comes before anything is written and leaves LastOSError as it was.
  if (engine.WriteFails(file.FileName)) return false;
  // Cleared first, so that a short write for which the system sets no error is recorded as 0 and
  // not with the code of some earlier failure.
  os::SetLastErrorCode(0);
  if (file.Write(handle, data, static_cast<std::int32_t>(count)) ==
      static_cast<std::int32_t>(count)) {
    return true;
  }
  engine.LastOSError = static_cast<std::uint32_t>(os::LastErrorCode());
  return false;
}

// Writes the whole source at the destination's position, compressed when a level is given.
std::int32_t WriteCopy(TDataEngine& engine, TBaseFile& source, std::int32_t source_handle,
                       std::uint8_t level, TBaseFile& destination, std::int32_t destination_handle,
                       ProgressReporter& progress) {
  // Both guards last until the function returns, so the seeks, reads and writes of one copy run
  // under them as one unit.
  TFileIOGuard source_lock(source);
  TFileIOGuard destination_lock(destination);
  std::vector<std::uint8_t> buffer(kCopyChunkBytes);
  progress.Report(0);
  // The seek to the end gives the size, and the next one returns to the start, so the whole source
  // is copied wherever its position was. The destination is not moved.
  const std::int64_t total = source.Seek(source_handle, TBaseFile::kFromEnd, 0);
  source.Seek(source_handle, TBaseFile::kFromBeginning, 0);
  // A plain copy is the source's bytes alone. The header's marker is what tells ReadCopy that a
  // copy is compressed.
  if (level != 0) {
    const auto header = CompressedCopyHeader(level);
    if (!WriteAll(engine, destination, destination_handle, header.data(), header.size())) {
      return -LEDRA_WRITEERR;
    }
  }
  std::int64_t done = 0;
  for (;;) {
    const std::int32_t got = source.Read(source_handle, buffer.data(), kCopyChunkBytes);
    if (got < 0) return -LEDRA_READERR;
    if (got > 0) {
      const std::span<const std::uint8_t> chunk(buffer.data(), static_cast<std::size_t>(got));
      if (level != 0) {
        // Each chunk is compressed on its own and stored behind its packed length, so the reader
        // can take the copy one chunk at a time. No end mark follows the last chunk.
        const std::vector<std::uint8_t> packed = engine.Compress(chunk, level);
        const auto prefix = CopyChunkLength(static_cast<std::uint32_t>(packed.size()));
        if (!WriteAll(engine, destination, destination_handle, prefix.data(), prefix.size()) ||
            !WriteAll(engine, destination, destination_handle, packed.data(), packed.size())) {
          return -LEDRA_WRITEERR;
        }
      } else if (!WriteAll(engine, destination, destination_handle, chunk.data(), chunk.size())) {
        return -LEDRA_WRITEERR;
      }
      // Counts source bytes, not packed ones, because the total is the source's size.
      done += got;
      progress.Advance(done, total);
    }
    // A short read marks the end of the source. When the size is an exact multiple of
    // kCopyChunkBytes, one more read returns 0, writes nothing and ends the loop.
    if (got < kCopyChunkBytes) break;
  }
  // Sent whatever the step, so the callback gets a final 100 even for an empty source, and may get
  // it twice when the last chunk already reached it.
  progress.Report(100);
  return 0;
}

// kLength and kSkip are for a copy that other data may follow in the same file, so they depend on
// the uncompressed length. kWhole ignores the length.
enum class ReadMode { kWhole, kLength, kSkip };

// Reads a stored copy at the source's position. kWhole copies all of it (progress over the
// stored bytes), kLength its first `length` uncompressed bytes (progress over those), kSkip
// only moves past them. The destination, when there is one, is written from offset 0.
std::int32_t ReadCopy(TDataEngine& engine, TBaseFile& source, std::int32_t source_handle,
                      TBaseFile* destination, std::int32_t destination_handle, ReadMode mode,
                      std::int64_t length, ProgressReporter* progress) {
  TFileIOGuard source_lock(source);
  // Optional, because a guard needs a file and SkipCopy passes no destination.
  std::optional<TFileIOGuard<TBaseFile>> destination_lock;
  if (destination != nullptr) destination_lock.emplace(*destination);
  std::vector<std::uint8_t> buffer(kCopyReadBufferBytes);
  if (progress != nullptr) progress->Report(0);

  std::int64_t total = length;
  if (mode == ReadMode::kWhole) {
    // kWhole measures progress in stored bytes, so its total is the file's size. Seeking back
    // makes it start at the beginning of the file, while the other modes start at the current
    // position.
    total = source.Seek(source_handle, TBaseFile::kFromEnd, 0);
    source.Seek(source_handle, TBaseFile::kFromBeginning, 0);
  }
  // A move by 0 only reports the position, which is needed to step back when the first 16 bytes
  // turn out to be data and not the marker.
  const std::int64_t start = source.Seek(source_handle, TBaseFile::kFromCurrent, 0);
  TMD5Digest head{};
  const bool compressed =
      source.Read(source_handle, head.data(), 16) == 16 && SameDigest(head, CompressedCopyMarker());
  if (compressed) {
    std::uint8_t level = 0;
    // Read to move past the header's last byte; Decompress is not given the level.
    source.Read(source_handle, &level, 1);
    // The progress counts chunks and their length prefixes but not the header, so the header comes
    // off the total and the last chunk can reach 100.
    if (mode == ReadMode::kWhole) total -= kCompressedCopyHeaderBytes;
  } else {
    source.Seek(source_handle, TBaseFile::kFromBeginning, start);
  }
  if (destination != nullptr) destination->Seek(destination_handle, TBaseFile::kFromBeginning, 0);

  // Without a destination each write counts as done, so kSkip passes through the same checks as
  // kLength.
  auto put = [&](const std::uint8_t* data, std::int64_t count) {
    return destination == nullptr ||
           WriteAll(engine, *destination, destination_handle, data, static_cast<std::size_t>(count));
  };
  const bool limited = mode != ReadMode::kWhole;
  std::int64_t done = 0;        // uncompressed bytes handed on
  std::int64_t progressed = 0;  // what the progress counts
  if (compressed) {
    // A limited read stops once the length is reached and does not look for another prefix,
    // because the next bytes may belong to something else. A length of 0 reads just the header,
    // which is all WriteCopy stores for an empty source at a nonzero level.
    while (!limited || done < length) {
      std::array<std::uint8_t, 4> prefix{};
      const std::int32_t got = source.Read(source_handle, prefix.data(), 4);
      if (got < 0) return -LEDRA_READERR;
      if (got < 4) break;  // nothing left
      // Least significant byte first, as CopyChunkLength stores it: the bytes 1, 2, 0, 0 give 1 +
      // 512 = 513. A set top bit turns the value negative, and the range check below rejects it.
      const auto chunk_bytes = static_cast<std::int32_t>(
          static_cast<std::uint32_t>(prefix[0]) | (static_cast<std::uint32_t>(prefix[1]) << 8) |
          (static_cast<std::uint32_t>(prefix[2]) << 16) |
          (static_cast<std::uint32_t>(prefix[3]) << 24));
      // In a limited read a zero length that comes too early is caught by the check after the
      // loops.
      if (chunk_bytes == 0) break;
      // A chunk never holds more than the buffer: anything else is a damaged copy.
      if (chunk_bytes < 0 || chunk_bytes > kCopyReadBufferBytes) return -LEDRA_UNCOMPRESS;
      const std::int32_t read = source.Read(source_handle, buffer.data(), chunk_bytes);
      if (read < 0) return -LEDRA_READERR;
      if (read != chunk_bytes) return -LEDRA_UNCOMPRESS;  // cut short
      // WriteCopy packs at most kCopyChunkBytes of source into one chunk, so that is the limit for
      // the output.
      const std::vector<std::uint8_t> data = engine.Decompress(
          std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(read)),
          kCopyChunkBytes);
      // For a length of two full chunks plus 100 bytes, the counts must be a full chunk, a full
      // chunk and 100; a 100 in second place is refused.
      const auto count = static_cast<std::int64_t>(data.size());
      // Every chunk but the last holds a whole chunk of the source, and a stated length ends
      // where a chunk ends: anything else means the length or the chunks are damaged.
      if (limited && count != std::min<std::int64_t>(kCopyChunkBytes, length - done)) {
        return -LEDRA_UNCOMPRESS;
      }
      if (!put(data.data(), count)) return -LEDRA_WRITEERR;
      done += count;
      // The 4 is the length prefix: kWhole compares stored bytes with the stored size, the limited
      // modes compare uncompressed bytes with the length.
      progressed += mode == ReadMode::kWhole ? read + 4 : count;
      if (progress != nullptr) progress->Advance(progressed, total);
    }
  } else {
    for (;;) {
      // A limited read never asks for more than is left of the length, so the source ends up just
      // behind the copy.
      const std::int64_t want =
          limited ? std::min<std::int64_t>(kCopyChunkBytes, length - done) : kCopyChunkBytes;
      if (want <= 0) break;
      const std::int32_t got =
          source.Read(source_handle, buffer.data(), static_cast<std::int32_t>(want));
      if (got < 0) return -LEDRA_READERR;
      if (!put(buffer.data(), got)) return -LEDRA_WRITEERR;
      done += got;
      if (progress != nullptr) progress->Advance(done, total);
      // A limited read carries on after a short read and gives up only when nothing comes; a whole
      // read takes any short read as the end of the file.
      if (limited ? got == 0 : got < kCopyChunkBytes) break;
    }
  }
  // A stored copy that ends before its stated length is cut short: reading on would take the
  // bytes that follow it for the copy's.
  if (limited && done < length) return compressed ? -LEDRA_UNCOMPRESS : -LEDRA_READERR;
  if (progress != nullptr) progress->Report(100);
  return 0;
}

}  // namespace

const TMD5Digest& CompressedCopyMarker() {
  // Computed on the first call and kept, so the reference stays valid. C++ runs the initialisation
  // once even when several threads arrive together.
  static const TMD5Digest marker = MD5DigestString(kMarkerText);
  return marker;
}

std::array<std::uint8_t, kCompressedCopyHeaderBytes> CompressedCopyHeader(std::uint8_t level) {
  std::array<std::uint8_t, kCompressedCopyHeaderBytes> header{};
  std::memcpy(header.data(), CompressedCopyMarker().data(), CompressedCopyMarker().size());
  // ReadCopy expects the level as the single byte after the 16 marker bytes, so the header size
  // must stay the digest's size plus one.
  header[kCompressedCopyHeaderBytes - 1] = level;
  return header;
}

std::array<std::uint8_t, 4> CopyChunkLength(std::uint32_t length) {
  // Storing byte by byte makes the order independent of the processor: 10000 is 0x2710 and becomes
  // 0x10, 0x27, 0, 0.
  return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

std::int32_t TDataEngine::CopyOut(TBaseFile& source, std::int32_t source_handle, std::int32_t step,
                                  TCopyProgressCallback progress, void* user_data,
                                  std::uint8_t level, const std::string& destination_name,
                                  bool destination_in_memory) {
  TBaseFile* destination = nullptr;
  const std::int32_t handle =
      CreateFile(destination_name, destination_in_memory, false, false, destination);
  // A negative handle is itself the error code and is passed on, in line with the copy functions,
  // which return 0 or a negated code.
  if (handle < 0) return handle;
  // From here on each way out closes the new file. The guards inside WriteCopy end before this
  // object does, so they are released before the handle is closed.
  RegisteredHandle closer(*this, destination, destination_in_memory, handle);
  ProgressReporter reporter(progress, user_data, source.FileName, step);
  return WriteCopy(*this, source, source_handle, level, *destination, handle, reporter);
}

std::int32_t TDataEngine::CopyIn(TBaseFile& destination, std::int32_t destination_handle,
                                 std::int32_t step, TCopyProgressCallback progress, void* user_data,
                                 const std::string& source_name, bool source_in_memory) {
  TBaseFile* source = nullptr;
  bool read_only = true;
  bool read_only_by_attribute = false;
  const std::int32_t handle = OpenFile(source_name, source_in_memory, false, false, true, read_only,
                                       read_only_by_attribute, source);
  if (handle < 0) return handle;
  RegisteredHandle closer(*this, source, source_in_memory, handle);
  ProgressReporter reporter(progress, user_data, source->FileName, step);
  // The 0 stands in the place of the length, which kWhole does not use.
  return ReadCopy(*this, *source, handle, &destination, destination_handle, ReadMode::kWhole, 0,
                  &reporter);
}

std::int32_t TDataEngine::CopyToFile(TBaseFile& source, std::int32_t source_handle,
                                     std::int32_t step, TCopyProgressCallback progress,
                                     void* user_data, std::uint8_t level, TBaseFile& destination,
                                     std::int32_t destination_handle) {
  // Unlike CopyOut, this writes into a file the caller has open: the copy starts at its current
  // position and the handle stays open, so copies can be put one behind another.
  ProgressReporter reporter(progress, user_data, source.FileName, step);
  return WriteCopy(*this, source, source_handle, level, destination, destination_handle, reporter);
}

std::int32_t TDataEngine::CopyFromFile(TBaseFile& destination, std::int32_t destination_handle,
                                       std::int32_t step, TCopyProgressCallback progress,
                                       void* user_data, std::int64_t length, TBaseFile& source,
                                       std::int32_t source_handle) {
  ProgressReporter reporter(progress, user_data, source.FileName, step);
  // The length must be the source's size when the copy was made, since the chunks are checked
  // against it. On success the source stands just behind the copy, ready for whatever follows.
  return ReadCopy(*this, source, source_handle, &destination, destination_handle, ReadMode::kLength,
                  length, &reporter);
}

std::int32_t TDataEngine::SkipCopy(TBaseFile& file, std::int32_t handle, std::int64_t length) {
  // The packed size of a whole copy is not stored, so a compressed copy has to be read and
  // decompressed chunk by chunk to find its end. On success the position is the one CopyFromFile
  // would leave.
  return ReadCopy(*this, file, handle, nullptr, 0, ReadMode::kSkip, length, nullptr);
}

}  // namespace dbe
