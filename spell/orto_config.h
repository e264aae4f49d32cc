// The persisted spelling settings of one user: the main, custom and Word custom dictionaries,
// the custom dictionary that receives added words, the option set, the quote characters, the
// added dictionary folders, the spelling dialog's position and free named values of the
// application. Loads itself on first use from the store its owner names (an INI file, the
// application's callbacks, or none), always under the section named by the owner's ConfigID,
// and writes itself back when saved. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spell_options.h"

namespace classlib {
class TIniFile;
}

namespace spell {

enum TConfigStorage { csFile, csRegistry, csCallback, csNone };

// What the configuration asks of the spelling component that owns it.
class TOrtoConfigOwner {
 public:
  virtual ~TOrtoConfigOwner() = default;
  virtual TConfigStorage ConfigStorage() const = 0;
  virtual std::string ConfigID() const = 0;
  virtual std::string ConfigFilename() const = 0;
  virtual std::string ConfigRegistryKey() const = 0;
  virtual std::string ExpandPath(const std::string& path) const = 0;
  // "%ConfigID%" replaced by the expanded ConfigID.
  virtual std::string ExpandConfigID(const std::string& text) const = 0;
  virtual std::vector<std::string> ConfigDefaultMain() const = 0;
  virtual std::vector<std::string> ConfigDefaultCustom() const = 0;
  virtual std::string ConfigDefaultActiveCustom() const = 0;
  virtual TSpellOptions ConfigDefaultOptions() const = 0;
  virtual bool ConfigUseMSWordCustom() const = 0;
  virtual bool ConfigDefaultUseMSWordCustom() const = 0;
  virtual std::vector<std::string> GetConfigAvailableMSWord() const = 0;
  virtual std::string QuoteChars() const = 0;
  virtual void DoConfigBeforeLoad(bool first_run) = 0;
  virtual void DoConfigLoaded() = 0;
  virtual void DoConfigSaved() = 0;
  virtual void DoConfigReadString(const std::string& section, const std::string& key,
                                  std::string& value, const std::string& default_value) = 0;
  virtual void DoConfigWriteString(const std::string& section, const std::string& key,
                                   const std::string& value) = 0;
  virtual void RefreshDictionaryDirs(bool reopen) = 0;
};

class TOrtoConfig {
 public:
  TOrtoConfig();
  // Saves.
  virtual ~TOrtoConfig();
  TOrtoConfig(const TOrtoConfig&) = delete;
  TOrtoConfig& operator=(const TOrtoConfig&) = delete;

  void SetOwner(TOrtoConfigOwner* owner) { owner_ = owner; }

  virtual void SetActiveCustom(const std::string& file_name);
  virtual void SetLoaded(bool loaded);
  virtual void SetOptions(TSpellOptions options);
  virtual void SetDialogX(int x);
  virtual void SetDialogY(int y);
  virtual void SetQuoteChars(const std::string& quote_chars);
  virtual const std::vector<std::string>& GetMainDictionaries();
  virtual const std::vector<std::string>& GetCustomDictionaries();
  virtual const std::vector<std::string>& GetMSWordCustomDictionaries();
  // The stored name passed through the owner's ExpandPath.
  virtual std::string GetActiveCustom();
  virtual TSpellOptions GetOptions();
  virtual int GetDialogX();
  virtual int GetDialogY();
  virtual const std::vector<std::string>& GetNewPaths();
  virtual std::string GetQuoteChars();
  virtual std::string GetUserValue(const std::string& name);
  virtual void SetUserValue(const std::string& name, const std::string& value);
  // The next load is a first run; reloads at once when loaded.
  virtual void ResetDefaults();
  virtual void Reload();
  virtual void Save();
  virtual void EnsureLoaded();

  // The lists, changed as a whole; each change counts as a change of the configuration.
  void SetMainDictionaries(std::vector<std::string> list);
  void SetCustomDictionaries(std::vector<std::string> list);
  void SetMSWordCustomDictionaries(std::vector<std::string> list);
  // Loads first. Kept sorted; a folder listed already is not added again.
  void AddNewPath(const std::string& folder);

  bool Loaded() const { return loaded_; }
  bool Modified() const { return modified_; }

 protected:
  virtual void ListChanged();
  virtual void Changed(bool reopen);
  virtual void ReadWriteList(const std::string& name, std::vector<std::string>& list, bool reading);
  virtual std::string ReadString(const std::string& key, const std::string& default_value);
  virtual void WriteString(const std::string& key, const std::string& value);
  virtual void Load();

 private:
  void LoadStored();
  // False when the folder is listed already.
  bool InsertNewPath(const std::string& folder);
  void TakeDefaults();
  void OpenStore(const std::string& file_name);

  bool modified_ = false;
  std::vector<std::string> main_, custom_, msword_custom_;
  std::string active_custom_;
  std::vector<std::string> user_names_, user_values_;
  TSpellOptions options_ = 0;
  int dialog_x_ = -1;
  int dialog_y_ = -1;
  std::vector<std::string> new_paths_;
  std::string quote_chars_ = ">";
  TConfigStorage storage_ = csNone;
  std::string section_;
  std::string ini_file_name_;
  std::string registry_key_;
  std::unique_ptr<classlib::TIniFile> ini_;
  bool loaded_ = false;
  TOrtoConfigOwner* owner_ = nullptr;
  bool reset_on_next_load_ = false;
};

}  // namespace spell
