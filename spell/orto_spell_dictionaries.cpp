// The engine's dictionary set: the merged dictionary folders (the first folder that holds a
// name provides it), opening the set from the configuration, ordering by use, releasing
// between checks and the custom dictionary maintenance of the dictionary dialogs.
#include <algorithm>
#include <fstream>

#include "ansi_text.h"
#include "orto_spell_base.h"
#include "platform/os/file_mask.h"
#include "platform/os/file_move.h"
#include "platform/os/files.h"
#include "spell_files.h"

namespace spell {
namespace {

// A name with a slash is taken as a path and opened directly; a bare name is searched for in the
// merged folders.
bool HasFolder(const std::string& name) { return name.find('/') != std::string::npos; }

// "dics/user.adu" gives "dics"; a name without a slash gives an empty string.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// One trailing slash of the folder is dropped, so "dics" and "dics/" both give "dics/en.adm".
// Paths are compared as text elsewhere, and a doubled slash would make equal files look different.
std::string TOrtoSpellBase::JoinPath(const std::string& folder, const std::string& name) {
  std::string joined = folder;
  if (!joined.empty() && joined.back() == '/') joined.pop_back();
  return joined + '/' + name;
}

void TOrtoSpellBase::ClearFileCaches() {
  // The flags must fall together with the lists: a flag left true over an emptied list would make
  // the getters report that there are no dictionaries.
  available_main_filled_ = available_custom_filled_ = false;
  available_main_.clear();
  available_custom_.clear();
}

void TOrtoSpellBase::RebuildMergedDirs() {
  // The configured folders come before those the user added, and this order decides which copy of
  // a file name is used.
  merged_dirs_ = config_dictionary_dir_;
  // The added folders are merged only once the configuration is loaded, so this method has to run
  // again after loading for them to count.
  if (config_->Loaded()) {
    for (const std::string& folder : config_->GetNewPaths()) merged_dirs_.push_back(folder);
  }
  ClearFileCaches();
}

void TOrtoSpellBase::FindDictionaryFiles(const std::string& extension,
                                         std::vector<std::string>& list) {
  EnsureConfigLoaded();
  // The caller's earlier entries stay as they are: only names from this index on are checked for
  // duplicates, and only against each other.
  const std::size_t first_new = list.size();
  for (const std::string& folder : merged_dirs_) {
    const std::string expanded = ExpandPath(folder);
    const auto entries = os::ListDirectory(expanded);
    // A folder that cannot be listed is skipped, so one missing folder does not hide the
    // dictionaries of the others.
    if (!entries) continue;
    std::vector<std::string> names;
    for (const os::DirectoryEntry& entry : *entries) {
      if (os::MatchesFileMask(entry.name, "*." + extension)) names.push_back(entry.name);
    }
    // Names are sorted within their folder only; the order of the folders is kept across the list.
    std::sort(names.begin(), names.end());
    list.insert(list.end(), names.begin(), names.end());
  }
  // The first folder wins: later copies of a name are dropped.
  std::vector<std::string> kept(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(first_new));
  // Folders holding a.adm, c.adm and b.adm, c.adm give a, c, b, c, which is reduced to a, c, b.
  // The comparison is case-sensitive.
  for (std::size_t i = first_new; i < list.size(); ++i) {
    if (std::find(kept.begin() + static_cast<std::ptrdiff_t>(first_new), kept.end(), list[i]) ==
        kept.end()) {
      kept.push_back(list[i]);
    }
  }
  list = std::move(kept);
}

// The scan runs once and is reused until ClearFileCaches. The reference is to the member itself,
// so a caller that needs the names beyond such a call must copy them.
const std::vector<std::string>& TOrtoSpellBase::GetConfigAvailableMain() {
  if (!available_main_filled_) {
    FindDictionaryFiles("adm", available_main_);
    available_main_filled_ = true;
  }
  return available_main_;
}

const std::vector<std::string>& TOrtoSpellBase::GetConfigAvailableCustom() {
  if (!available_custom_filled_) {
    FindDictionaryFiles("adu", available_custom_);
    const std::string active = config_->GetActiveCustom();
    // The active dictionary may have no file yet, as its file is made at the first save. It is put
    // in front so that it can still be seen and chosen.
    if (!active.empty() && !ContainsIgnoringCase(available_custom_, active)) {
      available_custom_.insert(available_custom_.begin(), active);
    }
    available_custom_filled_ = true;
  }
  return available_custom_;
}

void TOrtoSpellBase::OpenDictionaries() {
  EnsureConfigLoaded();
  possessive_ = false;
  optimize_countdown_ = 100;
  main_.clear();
  for (const std::string& name : config_->GetMainDictionaries()) {
    if (auto dictionary = OpenMainDictionary(name)) {
      // Only the low byte of the language is compared, so 0x0409 and 0x0809 both match. One
      // matching dictionary is enough to set the flag for the whole set.
      if ((dictionary->Language() & 0xFF) == 9) possessive_ = true;
      main_.push_back(std::move(dictionary));
    }
  }
  const std::string active_name = config_->GetActiveCustom();
  custom_.clear();
  for (const std::string& name : config_->GetCustomDictionaries()) {
    // The active dictionary is opened separately below; opening it here too would put two objects
    // on one file.
    if (name == active_name) continue;
    if (auto dictionary = OpenCustomDictionary(name)) custom_.push_back(std::move(dictionary));
  }
  msword_.clear();
  for (const std::string& path : config_->GetMSWordCustomDictionaries()) {
    if (auto dictionary = OpenMSWordDictionary(path)) msword_.push_back(std::move(dictionary));
  }
  active_custom_.reset();
  ClearUndo();  // entries may refer to the active dictionary that was
  // With no active name active_custom_ stays null, so code that uses it has to test it first.
  if (!active_name.empty()) active_custom_ = OpenCustomDictionary(active_name);
  // Unlike the sets above, the mapping and learning dictionaries are opened only while missing,
  // and an open one survives a reopening of the set.
  if (!mapping_ && !mapping_dictionary_name_.empty()) {
    mapping_ = OpenCustomDictionary(mapping_dictionary_name_);
  }
  if (!learning_ && suggestions_learning_) {
    learning_ = OpenCustomDictionary(suggestions_learning_dict_);
  }
  // Announced last, when the whole set is in place for whoever looks at it in response.
  DoDictionariesChanged();
}

std::unique_ptr<TMainDictionary> TOrtoSpellBase::OpenMainDictionary(const std::string& name) {
  auto dictionary = std::make_unique<TMainDictionary>();
  std::string path;
  if (!HasFolder(name)) {
    for (const std::string& folder : merged_dirs_) {
      const std::string candidate = JoinPath(ExpandPath(folder), name);
      dictionary->Open(candidate);
      // Open's outcome is read from FileName(): it equals the candidate only if the file was
      // taken. The same object tries folder after folder, and the first that succeeds ends the
      // search.
      if (dictionary->FileName() == candidate) {
        path = candidate;
        break;
      }
    }
  } else {
    path = ExpandPath(name);
    dictionary->Open(path);
  }
  // Covers both ways to fail: a bare name found in no folder leaves path empty, and a full path
  // that did not open differs from FileName().
  if (path.empty() || dictionary->FileName() != path) return nullptr;
  return dictionary;
}

std::unique_ptr<TCustomDictionary> TOrtoSpellBase::OpenCustomDictionary(const std::string& name) {
  std::unique_ptr<TCustomDictionary> dictionary;
  // The application may supply an object of its own; a handler that returns null falls back to the
  // standard class.
  if (OnCreateCustomDictionary) dictionary = OnCreateCustomDictionary();
  if (!dictionary) dictionary = std::make_unique<TCustomDictionary>();
  std::string path;
  if (!HasFolder(name)) {
    for (const std::string& folder : merged_dirs_) {
      const std::string expanded = ExpandPath(folder);
      // The loop goes on after a find because it also creates each missing folder. The
      // path.empty() test below keeps the first find from being replaced by a later one.
      if (!os::IsDirectory(expanded)) ForceFolders(expanded);
      if (path.empty() && os::IsFile(JoinPath(expanded, name))) path = JoinPath(expanded, name);
    }
    // Not found anywhere: the file is made in the first folder at its first save.
    if (path.empty() && !merged_dirs_.empty()) path = JoinPath(ExpandPath(merged_dirs_[0]), name);
  } else {
    path = ExpandPath(name);
    const std::string folder = FolderPart(path);
    if (!folder.empty() && !os::IsDirectory(folder)) ForceFolders(folder);
  }
  // Reached with an empty path when a bare name is given and there are no merged folders at all.
  if (path.empty()) return nullptr;
  // Unsaved changes of this file held elsewhere are written first, so the new object reads
  // the current file.
  for (const auto& open : custom_) {
    if (open->FileName() == path) open->Flush();
  }
  if (active_custom_ && active_custom_->FileName() == path) active_custom_->Flush();
  dictionary->SetFilename(path);
  // A file name the dictionary did not take over means failure, so callers get either a usable
  // object or null.
  if (dictionary->FileName() != path) return nullptr;
  return dictionary;
}

std::unique_ptr<TCustomDictionary> TOrtoSpellBase::OpenMSWordDictionary(const std::string& path) {
  if (!os::IsFile(path)) return nullptr;
  auto dictionary = std::make_unique<TCustomDictionary>();
  // Binary mode leaves the carriage return of a CRLF line in place, so it is removed below;
  // otherwise it would become part of the word.
  std::ifstream in(os::ToNativePath(path), std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The words go into an object that is given no file name, each line as one word to ignore.
    // Blank lines are skipped.
    if (!line.empty()) dictionary->AddIgnore(line);
  }
  return dictionary;
}

void TOrtoSpellBase::OptimizeDictionaries() {
  if (main_.size() > 1) {
    const auto most_used = std::max_element(
        main_.begin(), main_.end(),
        [](const auto& a, const auto& b) { return a->FoundCount() < b->FoundCount(); });
    // The strict comparison leaves the order alone on a tie. The rotation moves one dictionary and
    // keeps the order of the rest: A, B, C with counts 2, 5, 9 become C, A, B.
    if (most_used != main_.begin() && (*most_used)->FoundCount() > main_.front()->FoundCount()) {
      std::rotate(main_.begin(), most_used, most_used + 1);
    }
  }
  // Done for a single dictionary too. Suggestions and parsing both take the language of the front
  // dictionary, so they have to be set together whenever the front may have changed.
  if (!main_.empty()) {
    const auto language = static_cast<std::int32_t>(main_.front()->Language());
    suggestions_generator_->SetLanguage(language);
    parsing_engine_->SetLanguage(language);
  }
}

void TOrtoSpellBase::RefreshDictionaryDirs(bool reopen) {
  // Must come before the reopening, which looks up bare names in the merged folders.
  RebuildMergedDirs();
  if (reopen && config_->Loaded()) OpenDictionaries();
  ApplyOptions(false);
  DoConfigChanged();
}

void TOrtoSpellBase::DictionaryDirChanged() { RefreshDictionaryDirs(true); }

void TOrtoSpellBase::ReleaseDictionaries() {
  // A running check still needs the words, so the release is left to a later call.
  if (keep_dictionaries_active_ || check_running_) return;
  if (config_->Loaded()) config_->Save();
  // The objects stay in their lists and only their loaded state is dropped. The Word dictionaries
  // are left out: they were filled line by line and have no file name set.
  for (const auto& dictionary : main_) dictionary->SetLoaded(false);
  if (active_custom_) active_custom_->SetLoaded(false);
  for (const auto& dictionary : custom_) dictionary->SetLoaded(false);
  if (learning_) learning_->SetLoaded(false);
}

void TOrtoSpellBase::DictionariesEdited() {
  if (active_custom_) active_custom_->SetLoaded(false);
  DoConfigChanged();
}

bool TOrtoSpellBase::CustomListed(const std::string& name) const {
  return ContainsIgnoringCase(config_->GetCustomDictionaries(), name);
}

void TOrtoSpellBase::SetCustomDictionaryUsed(const std::string& name, bool used) {
  EnsureConfigLoaded();
  std::vector<std::string> list = config_->GetCustomDictionaries();
  if (ContainsIgnoringCase(list, name)) {
    // Asking for a state the list already has changes nothing; the same holds below for an
    // unlisted name that is not wanted.
    if (used) return;
    RemoveIgnoringCase(list, name);
    const bool was_active = SameTextIgnoringCase(config_->GetActiveCustom(), ExpandPath(name));
    config_->SetCustomDictionaries(list);
    // The first remaining dictionary takes over: removing an active a.adu from a.adu, b.adu makes
    // b.adu active. With none left the active name becomes empty.
    if (was_active) config_->SetActiveCustom(list.empty() ? std::string() : list.front());
    return;
  }
  // Opened only as a trial and dropped at once, so that a name that cannot be opened never enters
  // the list.
  if (!used || !OpenCustomDictionary(name)) return;
  list.push_back(name);
  config_->SetCustomDictionaries(list);
}

void TOrtoSpellBase::SetMSWordDictionaryUsed(const std::string& path, bool used) {
  EnsureConfigLoaded();
  std::vector<std::string> list = config_->GetMSWordCustomDictionaries();
  const bool listed = ContainsIgnoringCase(list, path);
  // Removing does not ask for the file, so an entry whose file has vanished can still be taken
  // out; adding requires it. When nothing changes, the configuration is not written.
  if (listed && !used) {
    RemoveIgnoringCase(list, path);
  } else if (!listed && used && os::IsFile(path)) {
    list.push_back(path);
  } else {
    return;
  }
  config_->SetMSWordCustomDictionaries(list);
}

void TOrtoSpellBase::DeleteCustomDictionary(const std::string& name, bool confirm) {
  ClearFileCaches();
  // Opened to learn the full path by the same folder search the check uses. The object is freed
  // again before the file is deleted.
  auto dictionary = OpenCustomDictionary(name);
  if (!dictionary) return;
  const std::string path = dictionary->FileName();
  dictionary.reset();
  // A missing file counts as deleted. If the deletion fails or is refused, the dictionary stays in
  // the list.
  if (!os::IsFile(path) || DeleteToRecycleBin(path, confirm)) SetCustomDictionaryUsed(name, false);
}

void TOrtoSpellBase::NewCustomDictionary(const std::string& name) {
  EnsureConfigLoaded();
  const std::string file_name = CustomDictionaryFileName(name);
  if (auto dictionary = OpenCustomDictionary(file_name)) {
    dictionary->SetLoaded(true);
    // Marked as modified so that Flush writes the file even though no word was added.
    dictionary->SetModified(true);
    dictionary->Flush();
  }
  if (!CustomListed(file_name)) {
    std::vector<std::string> list = config_->GetCustomDictionaries();
    list.push_back(file_name);
    config_->SetCustomDictionaries(list);
  }
  // Cleared last, so that the next listing scans the folders again and finds the new file.
  ClearFileCaches();
}

bool TOrtoSpellBase::RenameCustomDictionary(const std::string& old_name,
                                            const std::string& new_name) {
  if (old_name == new_name || !ContainsIgnoringCase(GetConfigAvailableCustom(), old_name)) {
    return false;
  }
  auto dictionary = OpenCustomDictionary(old_name);
  if (!dictionary || dictionary->FileName().empty()) return false;
  const std::string old_path = dictionary->FileName();
  // Only the file-name part of the new name counts; the file always ends in ".adu", and so
  // does the recorded name, so that it keeps matching its file.
  const std::string recorded = CustomDictionaryFileName(new_name);
  const std::string new_path = JoinPath(FolderPart(old_path), recorded);
  // The target is checked before anything is written, so a name already taken or not creatable
  // leaves both file and configuration untouched.
  if (os::QueryFile(new_path) || !CanCreateFile(new_path, true)) return false;
  dictionary->SetLoaded(true);
  // Forces a write to the old path: a dictionary that was never saved has no file yet, and the
  // move below would fail.
  dictionary->SetModified(true);
  dictionary->Flush();
  dictionary.reset();
  // The move itself also refuses to replace a file, which covers one that appeared after the check
  // above. The configuration changes only once the move has succeeded.
  if (!os::MoveFileNoReplace(old_path, new_path)) return false;
  const bool was_active = SameTextIgnoringCase(config_->GetActiveCustom(), ExpandPath(old_name));
  std::vector<std::string> list = config_->GetCustomDictionaries();
  RemoveIgnoringCase(list, old_name);
  // The new name goes to the end: renaming a in a, b, c to d gives b, c, d. A dictionary that was
  // not listed before is listed afterwards.
  list.push_back(recorded);
  config_->SetCustomDictionaries(list);
  if (was_active) config_->SetActiveCustom(recorded);
  ClearFileCaches();
  return true;
}

std::uint32_t TOrtoSpellBase::GetMainLanguage() {
  // The front dictionary may change when OptimizeDictionaries reorders the set, so the answer can
  // differ during a check. It is 0 while no main dictionary is open.
  return main_.empty() ? 0 : main_.front()->Language();
}

}  // namespace spell
