/*
 * Holds the settings in memory and moves them to and from the store whose kind the owner names.
 * Getters go through EnsureLoaded, so the first one called runs Load, which takes the owner's
 * defaults or the stored values and then sets loaded_. Setters report through Changed, which does
 * nothing until loaded_ is set; Load relies on that to use the same setters quietly. Save writes
 * the whole set when both modified_ and loaded_ are set. Both directions pass through ReadString
 * and WriteString, which choose the store by storage_.
 */
#include "orto_config.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>

#include "ansi_text.h"
#include "macros.h"
#include "platform/classlib/ini_file.h"
#include "spell_files.h"

namespace spell {
namespace {

struct OptionKey {
  TSpellOption option;
  const char* key;
};

// The order in which the option keys are read and written.
constexpr std::array<OptionKey, 15> kOptionKeys = {{
    {soUpcase, "_soUpcase"},
    {soNumbers, "_soNumbers"},
    {soHTML, "_soHTML"},
    {soInternet, "_soInternet"},
    {soQuoted, "_soQuoted"},
    {soAbbreviations, "_soAbbreviations"},
    {soPrimaryOnly, "_soPrimaryOnly"},
    {soRepeated, "_soRepeated"},
    {soDUalCaps, "_soDUalCaps"},
    {soLiveSpelling, "_soLiveSpelling"},
    {soLiveCorrect, "_soLiveCorrect"},
    {soUser1, "_soUser1"},
    {soUser2, "_soUser2"},
    {soUser3, "_soUser3"},
    {soUser4, "_soUser4"},
}};

// A decimal integer with an optional sign; anything else gives the fallback.
int ParseDecimal(const std::string& text, int fallback) {
  // std::from_chars takes a minus sign but no plus, so a plus is stepped over first. The whole
  // text must be used up: "+12" gives 12, while "12x", a lone "+" and a number too large for int
  // give the fallback.
  int value = 0;
  const char* begin = text.data();
  if (!text.empty() && text[0] == '+') ++begin;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(begin, end, value);
  return error == std::errc() && at == end && begin != end ? value : fallback;
}

bool HoldsIgnoringCase(const std::vector<std::string>& list, const std::string& item) {
  return std::any_of(list.begin(), list.end(),
                     [&item](const std::string& held) { return SameTextIgnoringCase(held, item); });
}

// Either slash separates folders: "/cfg/a.ini" gives "/cfg". A bare name and a file directly under
// the root, as in "/a.ini", give an empty string.
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

}  // namespace

TOrtoConfig::TOrtoConfig() = default;

// Inside a destructor the virtual calls reach this class's own Save and WriteString, not an
// override. The owner is still called when there are changes to write, so it must outlive this
// object or be unset first.
TOrtoConfig::~TOrtoConfig() {
  try {
    Save();
  } catch (...) {
    // A failed save is dropped, as every store failure of the configuration is.
  }
}

void TOrtoConfig::ListChanged() { Changed(true); }

// The guard lets Load, and calls made before any load, store values without marking them as
// changes. The owner gets reopen as it is: true for the dictionary lists, the added folders and
// the active dictionary, false for the other settings.
void TOrtoConfig::Changed(bool reopen) {
  if (!owner_ || !loaded_) return;
  modified_ = true;
  owner_->RefreshDictionaryDirs(reopen);
}

void TOrtoConfig::SetMainDictionaries(std::vector<std::string> list) {
  main_ = std::move(list);
  ListChanged();
}

void TOrtoConfig::SetCustomDictionaries(std::vector<std::string> list) {
  custom_ = std::move(list);
  ListChanged();
}

void TOrtoConfig::SetMSWordCustomDictionaries(std::vector<std::string> list) {
  msword_custom_ = std::move(list);
  ListChanged();
}

void TOrtoConfig::AddNewPath(const std::string& folder) {
  // A load replaces the list, so a folder added before it would be lost.
  EnsureLoaded();
  if (InsertNewPath(folder)) ListChanged();
}

bool TOrtoConfig::InsertNewPath(const std::string& folder) {
  // lower_bound gives both the place of an equal folder and the place to insert, which works just
  // while new_paths_ stays sorted. The comparison is exact, so two spellings in different case are
  // two folders.
  const auto at = std::lower_bound(new_paths_.begin(), new_paths_.end(), folder);
  if (at != new_paths_.end() && *at == folder) return false;
  new_paths_.insert(at, folder);
  return true;
}

void TOrtoConfig::SetActiveCustom(const std::string& file_name) {
  if (file_name == active_custom_) return;
  active_custom_ = file_name;
  // The active dictionary has to be in the custom list, so an unlisted name is appended.
  if (!HoldsIgnoringCase(custom_, file_name)) {
    custom_.push_back(file_name);
    ListChanged();
  }
  Changed(true);
}

void TOrtoConfig::SetLoaded(bool loaded) {
  if (loaded == loaded_) return;
  if (loaded) {
    Load();
  } else {
    // Save has to come before the flag is cleared, as it writes nothing for an unloaded
    // configuration. The next getter then loads afresh.
    Save();
    loaded_ = false;
  }
}

void TOrtoConfig::SetOptions(TSpellOptions options) {
  if (options == options_) return;
  options_ = options;
  Changed(false);
}

void TOrtoConfig::SetDialogX(int x) {
  if (x == dialog_x_) return;
  dialog_x_ = x;
  Changed(false);
}

void TOrtoConfig::SetDialogY(int y) {
  if (y == dialog_y_) return;
  dialog_y_ = y;
  Changed(false);
}

void TOrtoConfig::SetQuoteChars(const std::string& quote_chars) {
  if (quote_chars == quote_chars_) return;
  quote_chars_ = quote_chars;
  Changed(false);
}

void TOrtoConfig::EnsureLoaded() {
  if (!loaded_) Load();
}

const std::vector<std::string>& TOrtoConfig::GetMainDictionaries() {
  EnsureLoaded();
  return main_;
}

const std::vector<std::string>& TOrtoConfig::GetCustomDictionaries() {
  EnsureLoaded();
  return custom_;
}

const std::vector<std::string>& TOrtoConfig::GetMSWordCustomDictionaries() {
  EnsureLoaded();
  return msword_custom_;
}

std::string TOrtoConfig::GetActiveCustom() {
  EnsureLoaded();
  return owner_ ? owner_->ExpandPath(active_custom_) : active_custom_;
}

TSpellOptions TOrtoConfig::GetOptions() {
  EnsureLoaded();
  return options_;
}

int TOrtoConfig::GetDialogX() {
  EnsureLoaded();
  return dialog_x_;
}

int TOrtoConfig::GetDialogY() {
  EnsureLoaded();
  return dialog_y_;
}

const std::vector<std::string>& TOrtoConfig::GetNewPaths() {
  EnsureLoaded();
  return new_paths_;
}

std::string TOrtoConfig::GetQuoteChars() {
  EnsureLoaded();
  return quote_chars_;
}

std::string TOrtoConfig::GetUserValue(const std::string& name) {
  EnsureLoaded();
  for (std::size_t i = 0; i < user_names_.size() && i < user_values_.size(); ++i) {
    if (SameTextIgnoringCase(user_names_[i], name)) return user_values_[i];
  }
  return {};
}

void TOrtoConfig::SetUserValue(const std::string& name, const std::string& value) {
  EnsureLoaded();
  // Without an owner nothing can be loaded, and the value is dropped.
  if (!loaded_) return;
  modified_ = true;
  for (std::size_t i = 0; i < user_names_.size() && i < user_values_.size(); ++i) {
    if (SameTextIgnoringCase(user_names_[i], name)) {
      user_values_[i] = value;
      Changed(false);
      return;
    }
  }
  user_names_.push_back(name);
  user_values_.push_back(value);
  Changed(false);
}

void TOrtoConfig::ResetDefaults() {
  reset_on_next_load_ = true;
  Reload();
}

void TOrtoConfig::Reload() {
  if (!loaded_) return;
  // Pending changes go to the store first, or Load would replace them with the older stored
  // values.
  Save();
  Load();
}

std::string TOrtoConfig::ReadString(const std::string& key, const std::string& default_value) {
  switch (storage_) {
    case csFile:
      return ini_ ? ini_->ReadString(section_, key, default_value) : default_value;
    case csCallback: {
      std::string value = default_value;
      if (owner_) owner_->DoConfigReadString(section_, key, value, default_value);
      return value;
    }
    default:
      // This platform has no registry: that store reads as empty.
      return default_value;
  }
}

void TOrtoConfig::WriteString(const std::string& key, const std::string& value) {
  switch (storage_) {
    case csFile:
      if (!ini_) return;
      try {
        ini_->WriteString(section_, key, value);
      } catch (const std::exception&) {
        ini_.reset();  // the rest of this save is dropped
      }
      return;
    case csCallback:
      if (owner_) owner_->DoConfigWriteString(section_, key, value);
      return;
    default:
      return;
  }
}

// A list is stored as a count and numbered items: two names under "_Main" give "_Main_count" = 2,
// "_Main_0" and "_Main_1". Reading appends, so the caller clears the list first; empty items are
// skipped, and a missing, negative or malformed count reads as no items. Items left in the store
// by a longer list stay unread, as the count bounds the loop.
void TOrtoConfig::ReadWriteList(const std::string& name, std::vector<std::string>& list,
                                bool reading) {
  if (reading) {
    const std::string count_text = ReadString(name + "_count", "-");
    const int count = count_text == "-" ? 0 : std::max(0, ParseDecimal(count_text, 0));
    for (int i = 0; i < count; ++i) {
      std::string item = ReadString(name + "_" + std::to_string(i), "");
      if (!item.empty()) list.push_back(std::move(item));
    }
    return;
  }
  WriteString(name + "_count", std::to_string(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) WriteString(name + "_" + std::to_string(i), list[i]);
}

void TOrtoConfig::OpenStore(const std::string& file_name) {
  ini_.reset();
  if (storage_ != csFile) return;
  ini_ = std::make_unique<classlib::TIniFile>(file_name);
  ini_->SetWriteThrough(false);  // a save writes its keys to the file together
}

// The named user values are left as they are, so a reset to defaults keeps them.
void TOrtoConfig::TakeDefaults() {
  main_ = owner_->ConfigDefaultMain();
  custom_ = owner_->ConfigDefaultCustom();
  msword_custom_.clear();
  if (owner_->ConfigUseMSWordCustom() && owner_->ConfigDefaultUseMSWordCustom()) {
    msword_custom_ = owner_->GetConfigAvailableMSWord();
  }
  options_ = owner_->ConfigDefaultOptions();
  dialog_x_ = dialog_y_ = -1;
  new_paths_.clear();
  quote_chars_ = owner_->QuoteChars();
  // Comes after custom_ is set, since it may append the name to that list.
  SetActiveCustom(ExpandNameMacros(owner_->ExpandConfigID(owner_->ConfigDefaultActiveCustom()),
                                   SystemMacroValues()));
}

void TOrtoConfig::LoadStored() {
  main_.clear();
  custom_.clear();
  msword_custom_.clear();
  ReadWriteList("_Main", main_, true);
  ReadWriteList("_Custom", custom_, true);
  ReadWriteList("_MSWordCustom", msword_custom_, true);
  // Read after the custom list: an unlisted name is appended to it, and with the list still empty
  // a stored name would end up there twice.
  SetActiveCustom(ReadString("_ActiveCustom", ""));
  options_ = 0;
  for (const OptionKey& entry : kOptionKeys) {
    if (ReadString(entry.key, "-") == "+") options_ |= OptionBit(entry.option);
  }
  dialog_x_ = ParseDecimal(ReadString("_DialogX", "-1"), -1);
  dialog_y_ = ParseDecimal(ReadString("_DialogY", "-1"), -1);
  new_paths_.clear();
  // Stored folders pass through InsertNewPath one by one, as the store may hold them unsorted or
  // repeated and the list must be sorted for its search.
  std::vector<std::string> paths;
  ReadWriteList("_NewPaths", paths, true);
  for (const std::string& path : paths) InsertNewPath(path);
  SetQuoteChars(ReadString("_QuoteChars", ""));
  user_names_.clear();
  user_values_.clear();
  ReadWriteList("_UserData", user_names_, true);
  for (const std::string& name : user_names_) user_values_.push_back(ReadString("User_" + name, ""));
}

void TOrtoConfig::Load() {
  // Until loaded_ is set again, a getter called from an owner callback would enter Load a second
  // time, so callbacks made during the load must not use one.
  loaded_ = false;
  if (!owner_) return;
  storage_ = owner_->ConfigStorage();
  section_ = owner_->ExpandPath(owner_->ConfigID());
  if (storage_ == csFile) {
    ini_file_name_ = owner_->ExpandPath(owner_->ConfigFilename());
    ForceFolders(ParentFolder(ini_file_name_));
  } else if (storage_ == csRegistry) {
    registry_key_ = owner_->ExpandPath(owner_->ConfigRegistryKey());
  }
  OpenStore(ini_file_name_);

  // Save writes "_FirstRun" as "+", so the default "-" means nothing has been saved. csNone and
  // csRegistry read back defaults, which makes every load with them a first run.
  const bool first_run = ReadString("_FirstRun", "-") == "-" || reset_on_next_load_;
  reset_on_next_load_ = false;
  owner_->DoConfigBeforeLoad(first_run);
  if (first_run) {
    TakeDefaults();
  } else {
    LoadStored();
  }

  // Set before the owner is told, so that its handler can use the getters and Changed takes
  // effect. Changed also sets modified_ again, so the next Save writes the full set, and the
  // defaults of a first run reach the store that way.
  loaded_ = true;
  modified_ = false;
  owner_->DoConfigLoaded();
  Changed(true);
  ini_.reset();
}

void TOrtoConfig::Save() {
  if (!modified_ || !loaded_) return;
  OpenStore(ini_file_name_);
  if (storage_ != csNone) {
    WriteString("_FirstRun", "+");
    ReadWriteList("_Main", main_, false);
    ReadWriteList("_Custom", custom_, false);
    ReadWriteList("_MSWordCustom", msword_custom_, false);
    WriteString("_ActiveCustom", active_custom_);
    for (const OptionKey& entry : kOptionKeys) {
      WriteString(entry.key, HasOption(options_, entry.option) ? "+" : "-");
    }
    WriteString("_DialogX", std::to_string(dialog_x_));
    WriteString("_DialogY", std::to_string(dialog_y_));
    ReadWriteList("_NewPaths", new_paths_, false);
    WriteString("_QuoteChars", quote_chars_);
    ReadWriteList("_UserData", user_names_, false);
    for (std::size_t i = 0; i < user_names_.size() && i < user_values_.size(); ++i) {
      WriteString("User_" + user_names_[i], user_values_[i]);
    }
  }
  // Null for the other stores and after a failed write. With write-through off, the keys reach the
  // file here.
  if (ini_) {
    try {
      ini_->UpdateFile();
    } catch (const std::exception&) {
      // A failed write abandons the save silently.
    }
  }
  modified_ = false;
  ini_.reset();
  if (owner_) owner_->DoConfigSaved();
}

}  // namespace spell
