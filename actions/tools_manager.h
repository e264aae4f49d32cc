// TToolsManager: the user tools list (title, program, icon file, working folder, source file and
// parameters of each tool), its menu items under a given menu item, a click on one (handed to
// the owner, or the tool started), and its load and save through a TMenuStorage. A tool titled
// "-" is a separator; one with a source file came from elsewhere and is neither saved nor
// edited. TSystemImageList gives the items' icons. GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "actions/menu_storage.h"
#include "platform/classlib/component.h"
#include "platform/classlib/menu.h"
#include "platform/os/desktop_icons.h"

namespace actions {

enum class TSysIconType { itSmallIcon, itLargeIcon };

// The desktop's file icons by index: each icon the desktop gives a file (its desktop entry's
// for a program, else the theme's generic one) gets an index the first time it is asked for,
// as the shell's shared list grows. A name that exists nowhere has none (-1).
class TSystemImageList {
 public:
  // The entry folders the desktop's programs are found in; tests give their own.
  explicit TSystemImageList(std::vector<std::string> entry_folders = os::DesktopEntryFolders())
      : entry_folders_(std::move(entry_folders)) {}

  TSysIconType IconType = TSysIconType::itSmallIcon;
  std::int32_t GetImageIndex(const std::string& file) const;
  // The icon of an index (a theme icon name or a picture's path); empty for -1 or an unknown one.
  std::string IconName(std::int32_t index) const;

 private:
  std::vector<std::string> entry_folders_;
  // The icons handed out so far, by index; the list only grows. Each file's index is looked up
  // once (views ask again at every refresh).
  mutable std::vector<std::string> icons_;
  mutable std::map<std::string, std::int32_t> index_of_file_;
};

class TToolsManager : public classlib::TComponent {
 public:
  using TToolItemClick = std::function<void(TToolsManager& sender, std::int32_t index, bool& handled)>;

  using TComponent::TComponent;

  // Published properties.
  bool AutoLoad = true;
  // Not owned; dropped when that component goes.
  TMenuStorage* MenuStorage() const { return menu_storage_; }
  void SetMenuStorage(TMenuStorage* storage);
  TToolItemClick OnToolItemClick;
  std::function<void(TToolsManager& sender)> OnRefreshed;
  classlib::TMenuItem* ToolMenuItem() const { return tool_menu_item_; }
  // Takes the items out of the old menu item, then fills the new one.
  void SetToolMenuItem(classlib::TMenuItem* item);
  bool ShowIcons() const { return show_icons_; }
  void SetShowIcons(bool show);

  std::int32_t GetCount() const { return static_cast<std::int32_t>(titles_.size()); }
  // Requires: 0 <= index < GetCount() (the accessors below too).
  const std::string& Get(std::int32_t index) const { return titles_.at(At(index)); }
  const std::string& Get2(std::int32_t index) const { return program_files_.at(At(index)); }
  const std::string& Get_iconfiles(std::int32_t index) const { return icon_files_.at(At(index)); }
  const std::string& Get3(std::int32_t index) const { return working_dirs_.at(At(index)); }
  const std::string& Get_sourcefiles(std::int32_t index) const { return source_files_.at(At(index)); }
  const std::string& Get4(std::int32_t index) const { return parameters_.at(At(index)); }
  // The Put accessors replace one entry without refreshing.
  void Put(std::int32_t index, const std::string& value) { titles_.at(At(index)) = value; }
  void Put2(std::int32_t index, const std::string& value) { program_files_.at(At(index)) = value; }
  void Put_iconfiles(std::int32_t index, const std::string& value) { icon_files_.at(At(index)) = value; }
  void Put3(std::int32_t index, const std::string& value) { working_dirs_.at(At(index)) = value; }
  void Put_sourcefiles(std::int32_t index, const std::string& value) { source_files_.at(At(index)) = value; }
  void Put4(std::int32_t index, const std::string& value) { parameters_.at(At(index)) = value; }

  // An empty title becomes the program's file name; a title other than "-" without a program
  // is ignored; otherwise the tool is appended and the menu refreshed.
  void Add(const std::string& title, const std::string& program_file, const std::string& working_dir,
           const std::string& parameters, const std::string& icon_file, const std::string& source_file);
  // Appends any entry as it is, without refreshing.
  void AddManualTool(const std::string& title, const std::string& program_file,
                     const std::string& working_dir, const std::string& parameters,
                     const std::string& icon_file, const std::string& source_file);
  void Delete(std::int32_t index);
  void Clear();

  void Load();
  void Save();
  void Refresh();
  // Frees the items an earlier refresh added; the menu item's own children stay.
  void RemoveItems();
  // The click of the item with this Tag (index + 1).
  void OnItemClick(std::int32_t tag);
  // After the form is read: loads the list when AutoLoad.
  void Loaded() override;

  // The names of the items a refresh adds start with this, so they are told from the menu
  // item's own children.
  static constexpr char kItemNamePrefix[] = "ToolsManagerItem";

 protected:
  void Notification(classlib::TComponent* component, classlib::TOperation operation) override;

 private:
  static std::size_t At(std::int32_t index) { return static_cast<std::size_t>(index); }
  std::int32_t IconIndexOf(std::int32_t index) const;

  std::vector<std::string> titles_;
  std::vector<std::string> program_files_;
  std::vector<std::string> icon_files_;
  std::vector<std::string> working_dirs_;
  std::vector<std::string> source_files_;
  std::vector<std::string> parameters_;
  TMenuStorage* menu_storage_ = nullptr;
  // Not owned: the form that holds both keeps the menu alive as long as the manager.
  classlib::TMenuItem* tool_menu_item_ = nullptr;
  bool show_icons_ = true;
  TSystemImageList images_;
};

}  // namespace actions
