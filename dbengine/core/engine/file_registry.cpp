// The file registry operations of TDataEngine: one file object per name, shared by every user.
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "dbengine/core/base/list_comparisons.h"
#include "dbengine/core/base/wildcard.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/files/engine_paths.h"
#include "dbengine/core/files/os_file_primitives.h"
#include "dbengine/core/files/os_queries.h"
#include "dbengine/core/files/spill_file.h"
#include "platform/os/descriptor_io.h"
#include "platform/os/last_error.h"

namespace dbe {
namespace {

// Disk files are told apart as the file system does, letter case included, so that "U.dat" and
// "u.dat" stay two files; in-memory files are the engine's own names, which fold case.
template <typename Registry>
int CompareRegisteredName(const Registry& registry, std::string_view entry_name,
                          std::string_view name) {
  using File = typename std::remove_cvref_t<decltype(registry.files)>::value_type::element_type;
  if constexpr (std::is_same_v<File, TMemoryFile>) {
    return CompareFileEntryName(entry_name, name);
  } else {
    return CompareDiskEntryName(entry_name, name);
  }
}

// Binary search, so files must stay sorted by CompareRegisteredName. A miss leaves index at the
// place where the name belongs, which may be the end: with "a" and "c" registered, "b" gives false
// and 1. Callers insert there, and must hold the registry's lock until they have used the index.
template <typename Registry>
bool FindIn(const Registry& registry, const std::string& name, std::int32_t& index) {
  const auto& files = registry.files;
  const auto at = std::lower_bound(files.begin(), files.end(), name,
                                   [&registry](const auto& file, const std::string& key) {
                                     return CompareRegisteredName(registry, file->FileName, key) < 0;
                                   });
  index = static_cast<std::int32_t>(at - files.begin());
  return at != files.end() && CompareRegisteredName(registry, (*at)->FileName, name) == 0;
}

// The position of this very object in the registry, or -1.
template <typename Registry>
std::int32_t IndexOf(const Registry& registry, const TBaseFile* file) {
  // Compares addresses only, so a pointer whose object has already left the registry can be looked
  // up without being read.
  for (std::size_t i = 0; i < registry.files.size(); ++i) {
    if (registry.files[i].get() == file) return static_cast<std::int32_t>(i);
  }
  return -1;
}

// The place comes from the object's own FileName, which must already be the name it is to be found
// under.
template <typename Registry>
void Insert(Registry& registry, auto object) {
  std::int32_t index = 0;
  FindIn(registry, object->FileName, index);
  registry.files.insert(registry.files.begin() + index, std::move(object));
}

// Creates the file under the registry's lock, reusing the object already registered under the name
// if there is one. The file is exclusive in both cases, so OpenRegistered refuses other opens
// while it is open.
template <typename File, typename Registry>
std::int32_t CreateIn(TDataEngine& engine, Registry& registry, const std::string& name, bool hidden,
                      bool temporary, TBaseFile*& file) {
  std::lock_guard guard(registry.lock);
  std::int32_t index = 0;
  // A memory file stays registered after its last close. Its object is created again in place, so
  // the name never gets a second entry.
  if (FindIn(registry, name, index)) {
    auto& existing = *registry.files[static_cast<std::size_t>(index)];
    if (existing.OpenCount() > 0) return -LEDRA_OSEACCES;
    existing.Exclusive = true;
    existing.Temporary = temporary;
    existing.Hidden = hidden;
    file = &existing;
    return existing.CreateFile();
  }
  auto created = std::make_unique<File>(engine);
  created->FileName = name;
  created->Exclusive = true;
  created->Temporary = temporary;
  created->Hidden = hidden;
  const std::int32_t result = created->CreateFile();
  // The new object is not registered yet, so a failed creation destroys it here and leaves the
  // registry as it was.
  if (result < 0) return result;
  file = created.get();
  // The index from the failed search still holds because the lock was not released in between.
  registry.files.insert(registry.files.begin() + index, std::move(created));
  return result;
}

// Opens a file already registered; the caller holds the lock and passes a valid index. The first
// open sets the sharing mode and flags, and later opens keep them apart from ReadOnly. read_only
// goes both ways: a caller asking for false on a file open read-only gets true back.
template <typename Registry>
std::int32_t OpenRegistered(Registry& registry, std::int32_t index, bool hidden, bool temporary,
                            bool exclusive, bool& read_only, bool& read_only_by_attribute,
                            TBaseFile*& file) {
  auto& existing = *registry.files[static_cast<std::size_t>(index)];
  if (existing.OpenCount() > 0) {
    // Exclusive use needs both sides to agree: an exclusive holder keeps everyone out, and an
    // exclusive request fails while anyone else has the file open.
    if (existing.Exclusive || exclusive) return -LEDRA_OSEACCES;
    // The system file keeps the access of its first open: a read-only file stays read-only.
    existing.ReadOnly = read_only || existing.ReadOnly;
  } else {
    existing.Exclusive = exclusive;
    existing.Temporary = temporary;
    existing.Hidden = hidden;
    existing.ReadOnly = read_only;
  }
  const std::int32_t result = existing.Open();
  if (result < 0) return result;
  read_only = existing.ReadOnly;
  read_only_by_attribute = existing.ReadOnlyByAttribute;
  file = &existing;
  return result;
}

// Closes one handle, and at the last one decides what becomes of the object: a temporary file is
// deleted and unregistered, another stays registered if keep_closed is set and is dropped
// otherwise.
template <typename Registry>
std::int32_t CloseIn(Registry& registry, TBaseFile* file, std::int32_t handle_id,
                     bool keep_closed) {
  std::lock_guard guard(registry.lock);
  const std::int32_t index = IndexOf(registry, file);
  // The index is tested first, so an unregistered pointer is never dereferenced.
  if (index < 0 || file->OpenCount() == 0) return -LEDRA_OSENOENT;
  file->Close(handle_id);
  if (file->OpenCount() > 0) return 0;
  if (file->Temporary) {
    file->Delete();
  } else if (keep_closed) {
    return 0;
  }
  // The registry gives up its object here, so callers must not use their pointer to it after the
  // last close.
  registry.files.erase(registry.files.begin() + index);
  return 0;
}

// Renames a registered file that nobody has open. handled is false only when the old name is not
// registered, which leaves the caller to decide: RenameFile reports a missing memory file but
// tries the disk for the other kind.
template <typename Registry>
std::int32_t RenameIn(Registry& registry, const std::string& old_name, const std::string& new_name,
                      bool& handled) {
  std::int32_t index = 0;
  handled = true;
  // A taken new name is refused before anything changes. This search must come first, since the
  // next one overwrites index with the position used below.
  if (FindIn(registry, new_name, index)) return -LEDRA_OSEACCES;
  if (!FindIn(registry, old_name, index)) {
    handled = false;
    return 0;
  }
  auto& existing = registry.files[static_cast<std::size_t>(index)];
  if (existing->OpenCount() > 0) return -LEDRA_OSEACCES;
  const std::int32_t result = existing->Rename(new_name);
  if (result < 0) return result;
  // The new name may sort elsewhere, so the entry is taken out and inserted again. The emptied
  // slot has to be erased before Insert, whose search reads the FileName of the entries it passes.
  auto moved = std::move(existing);
  registry.files.erase(registry.files.begin() + index);
  Insert(registry, std::move(moved));
  return 0;
}

// Works like RenameIn: handled tells whether the name was registered, an open file is refused, and
// a failed delete leaves the entry in place.
template <typename Registry>
std::int32_t DeleteIn(Registry& registry, const std::string& name, bool& handled) {
  std::int32_t index = 0;
  handled = FindIn(registry, name, index);
  if (!handled) return 0;
  auto& existing = registry.files[static_cast<std::size_t>(index)];
  if (existing->OpenCount() > 0) return -LEDRA_OSEACCES;
  const std::int32_t result = existing->Delete();
  if (result < 0) return result;
  registry.files.erase(registry.files.begin() + index);
  return 0;
}

// Cuts at the last delimiter of either kind and drops it: "a/b\c.dat" gives "a/b", and a bare name
// gives an empty string.
std::string FolderOf(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
  const auto cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// The lock is released on return, so the index holds only as long as no other thread changes the
// registry.
bool TDataEngine::FindFile(const std::string& name, bool in_memory, std::int32_t& index) {
  if (in_memory) {
    std::lock_guard guard(memory_files_.lock);
    return FindIn(memory_files_, name, index);
  }
  std::lock_guard guard(disk_files_.lock);
  return FindIn(disk_files_, name, index);
}

bool TDataEngine::FileExists(const std::string& name, bool in_memory) {
  std::int32_t index = 0;
  if (in_memory) {
    std::lock_guard guard(memory_files_.lock);
    return FindIn(memory_files_, name, index);
  }
  std::lock_guard guard(disk_files_.lock);
  return FindIn(disk_files_, name, index) || OSFileExists(name);
}

std::int32_t TDataEngine::CreateFile(const std::string& name, bool in_memory, bool hidden,
                                     bool temporary, TBaseFile*& file) {
  if (in_memory) return CreateIn<TMemoryFile>(*this, memory_files_, name, hidden, temporary, file);
  // A temporary file is deleted with its last handle: nobody looks for it on disk, so it may
  // stay in memory while it is small.
  if (temporary) return CreateIn<TSpillFile>(*this, disk_files_, name, hidden, temporary, file);
  return CreateIn<TPhysicalFile>(*this, disk_files_, name, hidden, temporary, file);
}

std::int32_t TDataEngine::OpenFile(const std::string& name, bool in_memory, bool hidden,
                                   bool temporary, bool exclusive, bool& read_only,
                                   bool& read_only_by_attribute, TBaseFile*& file) {
  std::int32_t index = 0;
  if (in_memory) {
    std::lock_guard guard(memory_files_.lock);
    // Memory files come into being only by CreateFile.
    if (!FindIn(memory_files_, name, index)) return -LEDRA_OSENOENT;
    return OpenRegistered(memory_files_, index, hidden, temporary, exclusive, read_only,
                          read_only_by_attribute, file);
  }
  std::lock_guard guard(disk_files_.lock);
  if (FindIn(disk_files_, name, index)) {
    return OpenRegistered(disk_files_, index, hidden, temporary, exclusive, read_only,
                          read_only_by_attribute, file);
  }
  auto opened = std::make_unique<TPhysicalFile>(*this);
  opened->FileName = name;
  opened->Exclusive = exclusive;
  opened->ReadOnly = read_only;
  opened->Temporary = temporary;
  opened->Hidden = hidden;
  // Opened before it is registered, so a failed open leaves no entry behind.
  const std::int32_t result = opened->Open();
  if (result < 0) return result;
  read_only = opened->ReadOnly;
  read_only_by_attribute = opened->ReadOnlyByAttribute;
  file = opened.get();
  disk_files_.files.insert(disk_files_.files.begin() + index, std::move(opened));
  return result;
}

// Memory files stay registered once closed, so that OpenFile can find them again; disk files leave
// the registry and are found by name on disk.
std::int32_t TDataEngine::CloseFile(TBaseFile* file, bool in_memory, std::int32_t handle_id) {
  if (in_memory) return CloseIn(memory_files_, file, handle_id, true);
  return CloseIn(disk_files_, file, handle_id, false);
}

std::int32_t TDataEngine::RenameFile(const std::string& old_name, bool in_memory,
                                     const std::string& new_name) {
  bool handled = false;
  if (in_memory) {
    std::lock_guard guard(memory_files_.lock);
    const std::int32_t result = RenameIn(memory_files_, old_name, new_name, handled);
    return handled ? result : -LEDRA_OSENOENT;
  }
  std::lock_guard guard(disk_files_.lock);
  const std::int32_t result = RenameIn(disk_files_, old_name, new_name, handled);
  if (handled) return result;
  // An unregistered disk file is renamed through a short-lived object. The lock is still held, so
  // no thread can open the old name through this registry meanwhile.
  TPhysicalFile transient(*this);
  transient.FileName = old_name;
  return transient.Rename(new_name);
}

// Puts old_name's file in the place of target_name's. A disk file leaves the registry at its last
// close, so a name found here counts as in use and is refused; TIndexFileReplacement::Commit then
// copies the contents instead.
std::int32_t TDataEngine::ReplaceFile(const std::string& old_name,
                                      const std::string& target_name) {
  std::lock_guard guard(disk_files_.lock);
  std::int32_t index = 0;
  if (FindIn(disk_files_, old_name, index) || FindIn(disk_files_, target_name, index)) {
    return -LEDRA_OSEACCES;
  }
  if (ReplaceFileByName(old_name, target_name)) return 0;
  return -static_cast<std::int32_t>(SetLastOSError());
}

std::int32_t TDataEngine::DeleteFile(const std::string& name, bool in_memory) {
  bool handled = false;
  if (in_memory) {
    std::lock_guard guard(memory_files_.lock);
    const std::int32_t result = DeleteIn(memory_files_, name, handled);
    return handled ? result : -LEDRA_OSENOENT;
  }
  std::lock_guard guard(disk_files_.lock);
  const std::int32_t result = DeleteIn(disk_files_, name, handled);
  if (handled) return result;
  TPhysicalFile transient(*this);
  transient.FileName = name;
  return transient.Delete();
}

void TDataEngine::ListFiles(bool in_memory, const std::string& mask, std::vector<std::string>& list,
                            bool keep_extensions, bool with_path) {
  list.clear();
  if (!in_memory) {
    ListFileNames(list, mask, keep_extensions);
    return;
  }
  std::lock_guard guard(memory_files_.lock);
  const std::string pattern = ForwardSlashesToBackslashes(mask);
  for (const auto& file : memory_files_.files) {
    if (!MatchWildcard(ForwardSlashesToBackslashes(file->FileName), pattern)) continue;
    std::string name = NameOf(file->FileName);
    // The extension goes only after the match, so the mask is always tested against the full name.
    if (!keep_extensions) name = RemoveFileExt(name);
    list.push_back(with_path ? AddTrailingBackslash(FolderOf(file->FileName)) + name : name);
  }
}

std::string TDataEngine::GetUniqueFileName(const std::string& directory,
                                           const std::string& extension, bool in_memory) {
  // At most five digits of the thread ID are used, then a counter: thread 1234567 tries 123450,
  // then 123451, each followed by the extension.
  const std::string prefix =
      AddTrailingBackslash(directory) + std::to_string(GetThreadID()).substr(0, 5);
  for (std::uint64_t counter = 0;; ++counter) {
    const std::string candidate = prefix + std::to_string(counter) + extension;
    if (in_memory) {
      if (!FileExists(candidate, true)) return candidate;
      continue;
    }
    if (FileExists(candidate, false)) continue;
    // Claim the name: only one creator succeeds, in this process or another.
    if (os::CreateNewFile(ForwardSlashesToBackslashes(candidate)).IsOpen()) return candidate;
    // EEXIST means another creator took the name after the check above, so the next number is
    // tried. Another error could recur for every number and keep the loop from ending.
    if (os::LastErrorCode() != EEXIST) return candidate;  // creating it later reports why
  }
}

// Drops every entry, open or not, so pointers handed out by CreateFile and OpenFile must no longer
// be in use.
void TDataEngine::FreeDiskFiles() {
  std::lock_guard guard(disk_files_.lock);
  disk_files_.files.clear();
}

void TDataEngine::FreeMemoryFiles() {
  std::lock_guard guard(memory_files_.lock);
  memory_files_.files.clear();
}

// For callers that need a registry to stand still over several steps. No guard object releases
// these locks, so each needs its unlock on every path, exceptions included.
void TDataEngine::LockDiskFiles() { disk_files_.lock.lock(); }
void TDataEngine::UnlockDiskFiles() { disk_files_.lock.unlock(); }
void TDataEngine::LockMemoryFiles() { memory_files_.lock.lock(); }
void TDataEngine::UnlockMemoryFiles() { memory_files_.lock.unlock(); }

}  // namespace dbe
