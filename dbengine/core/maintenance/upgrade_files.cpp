/*
 * Reads, rewrites, deletes and renames files by name through the engine, with in_memory_ choosing
 * the in-memory or on-disk side for every call. Each read or write opens its own handle, starts at
 * the file's beginning and closes the handle on return or exception, so nothing stays open between
 * calls. Failed opens, deletes and renames come back as negative codes, which are negated and
 * raised with the file's name, except that DeleteQuietly ignores them.
 */
#include "dbengine/core/maintenance/upgrade_files.h"

#include <algorithm>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/files/base_file.h"

namespace dbe {
namespace {

// One open handle of a registered file, closed however the work ends.
class TOpenHandle {
 public:
  TOpenHandle(TDataEngine& engine, const std::string& name, bool in_memory, bool read_only)
      : engine_(engine), in_memory_(in_memory) {
    bool read_only_by_attribute = false;
    id_ = engine.OpenFile(name, in_memory, false, false, true, read_only, read_only_by_attribute,
                          file_);
    // A negative id is the negated error code. Raising inside the constructor means the destructor
    // does not run, so only a handle that was really opened gets closed.
    if (id_ < 0) engine.RaiseError(static_cast<TErrorCode>(-id_), {.TableName = name});
  }
  TOpenHandle(const TOpenHandle&) = delete;
  TOpenHandle& operator=(const TOpenHandle&) = delete;
  ~TOpenHandle() { engine_.CloseFile(file_, in_memory_, id_); }

  TBaseFile& File() const { return *file_; }
  std::int32_t Id() const { return id_; }

 private:
  TDataEngine& engine_;
  bool in_memory_;
  TBaseFile* file_ = nullptr;
  std::int32_t id_ = 0;
};

constexpr std::int32_t kChunkBytes = 1 << 20;

}  // namespace

bool TUpgradeFiles::Exists(const std::string& name) const {
  return engine_.FileExists(name, in_memory_);
}

std::optional<std::vector<std::uint8_t>> TUpgradeFiles::ReadWhole(const std::string& name) const {
  if (!Exists(name)) return std::nullopt;
  const TOpenHandle handle(engine_, name, in_memory_, true);
  const std::int64_t size = handle.File().GetSize();
  if (size < 0) engine_.RaiseError(LEDRA_READERR, {.TableName = name});
  std::vector<std::uint8_t> bytes;
  // Grown by what each read really returns, so a size that lies costs nothing.
  std::vector<std::uint8_t> chunk(kChunkBytes);
  handle.File().Seek(handle.Id(), TBaseFile::kFromBeginning, 0);
  for (;;) {
    const std::int32_t read = handle.File().Read(handle.Id(), chunk.data(), kChunkBytes);
    if (read <= 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + read);
  }
  // The loop ends alike at the end of the file and on a failed read, so the byte count decides:
  // 2.5 MiB arrive as 1, 1 and 0.5 MiB, and a failure after the second read leaves 2 MiB and
  // raises.
  if (static_cast<std::int64_t>(bytes.size()) != size) {
    engine_.RaiseError(LEDRA_READERR, {.TableName = name});
  }
  return bytes;
}

std::int64_t TUpgradeFiles::Size(const std::string& name) const {
  if (!Exists(name)) return 0;
  const TOpenHandle handle(engine_, name, in_memory_, true);
  // A failed size query counts as 0, the same as a missing file.
  return std::max<std::int64_t>(0, handle.File().GetSize());
}

std::vector<std::uint8_t> TUpgradeFiles::ReadHead(const std::string& name,
                                                  std::int32_t count) const {
  const TOpenHandle handle(engine_, name, in_memory_, true);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(count, 0)));
  handle.File().Seek(handle.Id(), TBaseFile::kFromBeginning, 0);
  const std::int32_t read = handle.File().Read(handle.Id(), bytes.data(), count);
  // A failed read gives an empty result instead of raising, so callers must check the length
  // before decoding.
  bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
  return bytes;
}

void TUpgradeFiles::Rewrite(const std::string& name, std::span<const std::uint8_t> bytes,
                            bool truncate) const {
  const TOpenHandle handle(engine_, name, in_memory_, false);
  handle.File().Seek(handle.Id(), TBaseFile::kFromBeginning, 0);
  for (std::size_t done = 0; done < bytes.size();) {
    const auto count = static_cast<std::int32_t>(
        std::min<std::size_t>(bytes.size() - done, static_cast<std::size_t>(kChunkBytes)));
    // A short write counts as a failure; earlier chunks are already in the file by then.
    if (handle.File().Write(handle.Id(), bytes.data() + done, count) != count) {
      engine_.RaiseError(LEDRA_WRITEERR, {.TableName = name});
    }
    done += static_cast<std::size_t>(count);
  }
  if (truncate) handle.File().Write(handle.Id(), nullptr, 0);  // the file ends here
  handle.File().Flush(handle.Id());
}

void TUpgradeFiles::DeleteQuietly(const std::vector<std::string>& names) const noexcept {
  for (const std::string& name : names) {
    // The try sits inside the loop so that one file that cannot be deleted does not keep the rest
    // from being tried.
    try {
      if (Exists(name)) engine_.DeleteFile(name, in_memory_);
    } catch (...) {  // the failure being reported matters more than a leftover file
    }
  }
}

void TUpgradeFiles::Replace(const std::string& name, const std::string& new_name) const {
  const auto check = [&](std::int32_t result, const std::string& file) {
    if (result < 0) engine_.RaiseError(static_cast<TErrorCode>(-result), {.TableName = file});
  };
  if (Exists(new_name)) check(engine_.DeleteFile(new_name, in_memory_), new_name);
  check(engine_.RenameFile(name, in_memory_, new_name), name);
}

void TUpgradeFiles::Swap(const std::string& name, const std::string& backup_name,
                         const std::string& replacement) const {
  // The current file has to move away first: Replace deletes whatever holds its target name, so
  // the second call alone would destroy this file instead of keeping it. With no current file, an
  // older backup stays untouched.
  if (Exists(name)) Replace(name, backup_name);
  Replace(replacement, name);
}

}  // namespace dbe
