// The file side of a custom dictionary: the banner check, reading, writing, loading and the
// flush that merges into a file another writer changed.
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "code_page_text.h"
#include "custom_dictionary.h"
#include "dictionary_banners.h"
#include "hash_table_math.h"
#include "little_endian.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/file_move.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "platform/os/last_error.h"

namespace spell {
namespace {

constexpr char kBannerEnd = 0x1A;

class CorruptDictionary : public std::runtime_error {
 public:
  CorruptDictionary() : std::runtime_error("the custom dictionary file is damaged") {}
};

// Reads the rest of an open file; the file's own size bounds the allocation.
std::string ReadRest(int fd) {
  const std::optional<FileStamp> stamp = StampOfDescriptor(fd);
  const std::int64_t position = os::SeekDescriptor(fd, os::SeekOrigin::kCurrent, 0);
  if (!stamp || position < 0 || stamp->size_bytes < position) throw CorruptDictionary();
  std::string rest(static_cast<std::size_t>(stamp->size_bytes - position), '\0');
  const std::int64_t got = os::ReadFully(fd, rest.data(), static_cast<std::int64_t>(rest.size()));
  if (got < 0) throw CorruptDictionary();
  rest.resize(static_cast<std::size_t>(got));
  return rest;
}

// A cursor over bytes read from the file that refuses to pass their end.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  std::uint32_t U32() {
    Need(4);
    const std::uint32_t value = LoadU32(reinterpret_cast<const unsigned char*>(bytes_.data() + at_));
    at_ += 4;
    return value;
  }
  std::int32_t Count() {
    const std::uint32_t value = U32();
    if (value > 0x7FFFFFFFu) throw CorruptDictionary();
    return static_cast<std::int32_t>(value);
  }
  std::string_view Take(std::size_t size) {
    Need(size);
    const std::string_view taken = bytes_.substr(at_, size);
    at_ += size;
    return taken;
  }
  std::size_t Remaining() const { return bytes_.size() - at_; }

 private:
  void Need(std::size_t size) const {
    if (size > Remaining()) throw CorruptDictionary();
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// Whether a NUL ends the text at offset inside the pool; gives the offset after it.
bool TextEndsInPool(std::string_view pool, std::size_t offset, std::size_t& next) {
  if (offset >= pool.size()) return false;
  const std::size_t nul = pool.find('\0', offset);
  if (nul == std::string_view::npos) return false;
  next = nul + 1;
  return true;
}

constexpr char kNoEntry = '\0';

// The type of the entry whose text begins at each pool offset (a slot's value), kNoEntry at
// every other offset. Entries follow one another from the pool's start, each a type byte and
// its NUL-ended texts; a pool that is no such sequence is damaged.
std::vector<char> EntryTypesOfPool(std::string_view pool) {
  std::vector<char> types(pool.size() + 1, kNoEntry);
  std::size_t at = 0;
  while (at < pool.size()) {
    const char type = pool[at];
    if (type != kIgnoreEntry && type != kExcludeEntry && type != kAutoCorrectEntry) {
      throw CorruptDictionary();
    }
    std::size_t next = 0;
    if (!TextEndsInPool(pool, at + 1, next)) throw CorruptDictionary();
    if (type == kAutoCorrectEntry && !TextEndsInPool(pool, next, next)) throw CorruptDictionary();
    types[at + 1] = type;
    at = next;
  }
  return types;
}

// Whether the lookup reaches every live entry: probing from the home slot of its text, it must
// meet the entry's slot before an empty slot or another live entry of the same text.
bool EveryEntryIsFoundByItsHash(const std::vector<std::int32_t>& slots, std::string_view pool,
                                int code_page) {
  const auto size = static_cast<std::int32_t>(slots.size());
  const auto text_at = [&](std::int32_t value) {
    return TextFromCodePage(code_page, pool.substr(static_cast<std::size_t>(value)));
  };
  for (std::int32_t own = 0; own < size; ++own) {
    const std::int32_t value = slots[static_cast<std::size_t>(own)];
    if (value <= 0) continue;
    const std::string text = text_at(value);
    std::int32_t i = HashText(text, size);
    const std::int32_t step = HashStep(i);
    for (std::int32_t probes = 0; i != own; ++probes) {
      const std::int32_t other = slots[static_cast<std::size_t>(i)];
      if (probes >= size || other == 0 || (other > 0 && text_at(other) == text)) return false;
      i = (i + step) % size;
    }
  }
  return true;
}

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix && bytes.size() >= prefix.size();
}

}  // namespace

bool TCustomDictionary::CheckFile(const std::string& file_name, bool keep_open,
                                  os::FileDescriptor& handle, int& code_page) {
  handle = os::FileDescriptor();
  os::FileDescriptor file =
      file_name.empty() ? os::FileDescriptor() : os::OpenExistingFile(file_name, os::FileAccess::kRead);
  if (!file.IsOpen()) {
    code_page = kUtf8CodePage;
    return file_name.empty() || CanCreateFile(file_name, true);
  }
  std::string head(kUserBanner40.size() + 2, '\0');
  std::int64_t got = os::ReadFully(file.Get(), head.data(), static_cast<std::int64_t>(head.size()));
  head.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  code_page = kUtf8CodePage;
  if (head.size() == kUserBanner40.size() + 2 && StartsWith(head, kUserBanner40)) {
    code_page = kAnsiCodePage;
  } else {
    head.assign(kUserBanner41.size() + 2, '\0');
    if (os::SeekDescriptor(file.Get(), os::SeekOrigin::kBegin, 0) != 0) return false;
    got = os::ReadFully(file.Get(), head.data(), static_cast<std::int64_t>(head.size()));
    if (got != static_cast<std::int64_t>(head.size()) || !StartsWith(head, kUserBanner41)) {
      return false;
    }
  }
  if (keep_open) handle = std::move(file);
  return true;
}

void TCustomDictionary::ReadFromHandle(int handle) {
  try {
    const std::string rest = ReadRest(handle);
    ByteReader reader(rest);
    const std::int32_t ignore_count = reader.Count();
    const std::int32_t exclude_count = reader.Count();
    const std::int32_t auto_correct_count = reader.Count();
    const std::int32_t word_count = reader.Count();
    const std::int32_t hash_size = reader.Count();
    if (!IsStoredHashSize(hash_size) ||
        static_cast<std::uint64_t>(hash_size) * 4 > reader.Remaining()) {
      throw CorruptDictionary();
    }
    const std::string_view slot_bytes = reader.Take(static_cast<std::size_t>(hash_size) * 4);
    const std::int32_t pool_size = reader.Count();
    const std::string_view pool = reader.Take(static_cast<std::size_t>(pool_size));

    // Every slot must point at the start of an entry, no two at the same one, every entry must
    // be where the hash lookup finds it, and the counts must be those of the slots: otherwise
    // a word would vanish or show twice, and the file is damaged.
    const std::vector<char> entry_types = EntryTypesOfPool(pool);
    std::vector<std::int32_t> slots(static_cast<std::size_t>(hash_size));
    std::vector<bool> taken(pool.size() + 1, false);
    std::int32_t live = 0, ignore = 0, exclude = 0, auto_correct = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const auto value = static_cast<std::int32_t>(
          LoadU32(reinterpret_cast<const unsigned char*>(slot_bytes.data() + i * 4)));
      if (value < -1 || value > pool_size) throw CorruptDictionary();
      if (value > 0) {
        const char type = entry_types[static_cast<std::size_t>(value)];
        if (type == kNoEntry || taken[static_cast<std::size_t>(value)]) throw CorruptDictionary();
        taken[static_cast<std::size_t>(value)] = true;
        ++live;
        ignore += type == kIgnoreEntry;
        exclude += type == kExcludeEntry;
        auto_correct += type == kAutoCorrectEntry;
      }
      slots[i] = value;
    }
    if (live != word_count || ignore != ignore_count || exclude != exclude_count ||
        auto_correct != auto_correct_count) {
      throw CorruptDictionary();
    }
    if (!EveryEntryIsFoundByItsHash(slots, pool, code_page_)) throw CorruptDictionary();

    ignore_count_ = ignore_count;
    exclude_count_ = exclude_count;
    auto_correct_count_ = auto_correct_count;
    word_count_ = word_count;
    slots_ = std::move(slots);
    pool_allocated_ = (static_cast<std::size_t>(pool_size) / kPoolStepBytes + 1) * kPoolStepBytes;
    pool_.reserve(pool_allocated_);
    pool_.assign(pool);
    type_lists_current_ = false;
  } catch (const std::exception&) {
    ResetContents();
    code_page_ = kUtf8CodePage;
    damaged_ = true;
  }
}

bool TCustomDictionary::SetDamagedFileAside() const {
  constexpr int kMaxAsideNames = 1000;
  for (int number = 1; number <= kMaxAsideNames; ++number) {
    if (os::MoveFileNoReplace(file_name_, file_name_ + ".damaged" + std::to_string(number))) {
      return true;
    }
    if (os::LastErrorCode() != EEXIST) return !os::IsFile(file_name_);
  }
  return false;
}

std::string TCustomDictionary::EncodeFile() const {
  std::string out(code_page_ == kAnsiCodePage ? kUserBanner40 : kUserBanner41);
  out += '\0';
  out += kBannerEnd;
  for (const int count : {ignore_count_, exclude_count_, auto_correct_count_, word_count_}) {
    AppendU32(out, static_cast<std::uint32_t>(count));
  }
  AppendU32(out, static_cast<std::uint32_t>(slots_.size()));
  for (const std::int32_t slot : slots_) AppendU32(out, static_cast<std::uint32_t>(slot));
  AppendU32(out, static_cast<std::uint32_t>(pool_.size()));
  out += pool_;
  return out;
}

void TCustomDictionary::SaveToFile(const std::string& file_name) {
  // Written beside the file and renamed over it; a failure is dropped.
  os::ReplaceFileContents(file_name, EncodeFile());
}

void TCustomDictionary::SetFilename(const std::string& file_name) {
  os::FileDescriptor unused;
  int code_page = kUtf8CodePage;
  if (!CheckFile(file_name, false, unused, code_page)) return;
  const bool was_loaded = loaded_;
  SetLoaded(false);
  file_name_ = file_name;
  tracking_ = !file_name_.empty();
  if (was_loaded) SetLoaded(true);
}

void TCustomDictionary::SetLoaded(bool loaded) {
  if (loaded) {
    if (loaded_) return;
    loaded_ = true;
    if (file_name_.empty()) return;
    os::FileDescriptor handle;
    int code_page = kUtf8CodePage;
    if (!CheckFile(file_name_, true, handle, code_page)) {
      SetLoaded(false);
      return;
    }
    code_page_ = code_page;
    if (!handle.IsOpen()) {
      // No file yet: it is written at the next flush.
      loaded_stamp_.reset();
      modified_ = true;
      return;
    }
    loaded_stamp_ = StampOfDescriptor(handle.Get());
    ReadFromHandle(handle.Get());
    return;
  }
  if (!loaded_) return;
  if (modified_) Flush();
  ResetContents();
  damaged_ = false;
  code_page_ = kUtf8CodePage;
  loaded_ = false;
}

void TCustomDictionary::ReplayChanges(TCustomDictionary& target) const {
  for (const std::string& word : changes_.added_ignore) target.AddIgnore(word);
  for (const std::string& word : changes_.added_exclude) target.AddExclude(word);
  for (std::size_t i = 0; i < changes_.added_auto_correct.size(); ++i) {
    target.AddAutoCorrect(changes_.added_auto_correct[i], changes_.added_replacements[i]);
  }
  for (const std::string& word : changes_.removed_ignore) target.RemoveIgnore(word);
  for (const std::string& word : changes_.removed_exclude) target.RemoveExclude(word);
  for (const std::string& word : changes_.removed_auto_correct) target.RemoveAutoCorrect(word);
}

void TCustomDictionary::Flush() {
  if (modified_ && !file_name_.empty()) {
    os::FileDescriptor handle;
    int code_page = kUtf8CodePage;
    if (CheckFile(file_name_, true, handle, code_page)) {
      // The stamp is compared at full resolution: a coarser clock would take a file saved by
      // another writer within the same tick for unchanged and overwrite its words.
      const std::optional<FileStamp> current =
          handle.IsOpen() ? StampOfDescriptor(handle.Get()) : loaded_stamp_;
      const bool handle_was_open = handle.IsOpen();
      handle = os::FileDescriptor();
      if (current == loaded_stamp_) {
        // A damaged file is kept under a new name; when that fails nothing is written and
        // the changes stay pending.
        if (damaged_ && handle_was_open && !SetDamagedFileAside()) return;
        damaged_ = false;
        SaveToFile(file_name_);
      } else {
        std::unique_ptr<TCustomDictionary> newer = CreateEmpty();
        newer->SetFilename(file_name_);
        newer->SetLoaded(true);
        ReplayChanges(*newer);
        newer->Flush();
      }
    }
  }
  modified_ = false;
  changes_ = ChangeLists{};
}

void TCustomDictionary::SaveAs(const std::string& file_name) {
  EnsureLoaded();
  SaveToFile(file_name);
}

}  // namespace spell
