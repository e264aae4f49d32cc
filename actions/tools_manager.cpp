/*
 * Keeps the user's tools in six parallel vectors and mirrors them as items of a menu. Add, Delete,
 * Clear and Load end in Refresh when they change the list, and Refresh takes out the items of the
 * previous round and builds new ones; after AddManualTool or a Put accessor that call is left to
 * the caller. Each tool's item carries the tool's position plus one, which a click turns back into
 * an index. Save and Load pass the list through the menu storage under numbered keys.
 */
#include "actions/tools_manager.h"

#include <algorithm>

#include "actions/command_line_arguments.h"
#include "platform/os/detached_process.h"
#include "util/kv_existence.h"

namespace actions {
namespace {

constexpr char kSeparatorTitle[] = "-";

// The file-name part of a path ('/' or '\' delimits).
std::string FileNameOf(const std::string& path) {
  // A path ending in a delimiter gives an empty name: "/opt/tools/" has nothing after its last
  // slash.
  const std::size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

bool NamesExistingFileOrFolder(const std::string& path) {
  return !path.empty() && (KV_FileExists(path.c_str()) || KV_FolderExists(path.c_str()));
}

}  // namespace

std::int32_t TSystemImageList::GetImageIndex(const std::string& file) const {
  // Existence is checked before the remembered indexes, so a file that has since disappeared gives
  // -1 even if it had an icon earlier.
  if (!NamesExistingFileOrFolder(file)) return -1;
  if (const auto seen = index_of_file_.find(file); seen != index_of_file_.end()) return seen->second;
  const std::string icon = os::DesktopIconOf(file, entry_folders_);
  std::int32_t index = -1;
  if (!icon.empty()) {
    const auto known = std::find(icons_.begin(), icons_.end(), icon);
    // Files with the same icon share one index. For a new icon the search stops at the end, so
    // with 3 icons known the index is 3, the place push_back then fills. It is computed first
    // because push_back may invalidate the iterator.
    index = static_cast<std::int32_t>(known - icons_.begin());
    if (known == icons_.end()) icons_.push_back(icon);
  }
  // A file without an icon is remembered too, as -1, so the desktop is not asked about it again.
  index_of_file_.emplace(file, index);
  return index;
}

std::string TSystemImageList::IconName(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= icons_.size()) return {};
  return icons_[static_cast<std::size_t>(index)];
}

void TToolsManager::SetMenuStorage(TMenuStorage* storage) {
  if (menu_storage_ == storage) return;
  if (menu_storage_ != nullptr) RemoveFreeNotification(menu_storage_);
  menu_storage_ = storage;
  // Asks to be told when the storage goes away; Notification then clears the pointer.
  if (storage != nullptr) FreeNotification(storage);
}

void TToolsManager::SetToolMenuItem(classlib::TMenuItem* item) {
  // Must come before the assignment, since RemoveItems works on whichever menu item is current.
  RemoveItems();
  tool_menu_item_ = item;
  Refresh();
}

void TToolsManager::SetShowIcons(bool show) {
  if (show_icons_ == show) return;
  show_icons_ = show;
  Refresh();
}

void TToolsManager::Add(const std::string& title, const std::string& program_file,
                        const std::string& working_dir, const std::string& parameters,
                        const std::string& icon_file, const std::string& source_file) {
  // With no title, "/usr/bin/gedit" is listed as "gedit". With neither title nor program the name
  // stays empty and the next line drops the entry.
  const std::string shown = title.empty() ? FileNameOf(program_file) : title;
  if (shown != kSeparatorTitle && program_file.empty()) return;
  AddManualTool(shown, program_file, working_dir, parameters, icon_file, source_file);
  Refresh();
}

void TToolsManager::AddManualTool(const std::string& title, const std::string& program_file,
                                  const std::string& working_dir, const std::string& parameters,
                                  const std::string& icon_file, const std::string& source_file) {
  // One tool is the same position in all six vectors, and GetCount looks at the titles alone, so
  // each vector must grow and shrink together with the others.
  titles_.push_back(title);
  program_files_.push_back(program_file);
  icon_files_.push_back(icon_file);
  working_dirs_.push_back(working_dir);
  source_files_.push_back(source_file);
  parameters_.push_back(parameters);
}

void TToolsManager::Delete(std::int32_t index) {
  if (index < 0 || index >= GetCount()) return;
  const auto at = static_cast<std::ptrdiff_t>(index);
  for (auto* list : {&titles_, &program_files_, &icon_files_, &working_dirs_, &source_files_,
                     &parameters_}) {
    list->erase(list->begin() + at);
  }
  // The tools after the deleted one have moved down by one, so their items need new tags.
  Refresh();
}

void TToolsManager::Clear() {
  for (auto* list : {&titles_, &program_files_, &icon_files_, &working_dirs_, &source_files_,
                     &parameters_}) {
    list->clear();
  }
  Refresh();
}

void TToolsManager::Save() {
  if (menu_storage_ == nullptr) return;
  menu_storage_->WriteInteger("Tool_Count", GetCount());
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    // Tools with a source file are skipped without using up a number, so the keys have no gaps: of
    // A, B (with a source file) and C, A is written as 0 and C as 1, and Tool_Count ends as 2
    // instead of the 3 written first.
    if (!Get_sourcefiles(i).empty()) continue;
    const std::string number = std::to_string(n);
    menu_storage_->WriteString("Title" + number, Get(i));
    menu_storage_->WriteString("ProgramFile" + number, Get2(i));
    menu_storage_->WriteString("WorkingDir" + number, Get3(i));
    menu_storage_->WriteString("Parameters" + number, Get4(i));
    ++n;
  }
  // Keys numbered past the count from earlier saves stay in the file; the count hides them.
  menu_storage_->WriteInteger("Tool_Count", n);
}

void TToolsManager::Load() {
  if (menu_storage_ == nullptr) return;
  // Loading replaces the whole list, including tools that have a source file and are therefore not
  // in the storage.
  Clear();
  const std::int32_t count = menu_storage_->ReadInteger("Tool_Count", 0, 0, 0);
  for (std::int32_t n = 0; n < count; ++n) {
    const std::string number = std::to_string(n);
    // Goes through Add, so an entry that reads back with neither title nor program is dropped.
    Add(menu_storage_->ReadString("Title" + number, ""),
        menu_storage_->ReadString("ProgramFile" + number, ""),
        menu_storage_->ReadString("WorkingDir" + number, ""),
        menu_storage_->ReadString("Parameters" + number, ""), "", "");
  }
  Refresh();
}

void TToolsManager::RemoveItems() {
  if (tool_menu_item_ == nullptr) return;
  const auto& items = tool_menu_item_->Items();
  // Runs from the back, because removing an item shifts the ones after it; going forward would
  // skip the neighbour of each removed item.
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i]->Name().starts_with(kItemNamePrefix)) tool_menu_item_->RemoveAt(i);
  }
}

std::int32_t TToolsManager::IconIndexOf(std::int32_t index) const {
  // The tool's own icon file wins; the program's icon is used when that file is not set or does
  // not exist.
  if (NamesExistingFileOrFolder(Get_iconfiles(index))) return images_.GetImageIndex(Get_iconfiles(index));
  if (NamesExistingFileOrFolder(Get2(index))) return images_.GetImageIndex(Get2(index));
  return -1;
}

void TToolsManager::Refresh() {
  if (HasState(classlib::csDesigning)) return;
  RemoveItems();
  // OnRefreshed is called only after a round of inserting; without a menu item or tools it is not.
  if (tool_menu_item_ == nullptr || titles_.empty()) return;
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    const std::string name = kItemNamePrefix + std::to_string(i);
    if (Get(i) == kSeparatorTitle) {
      // Tool i goes to position i, which puts the tools in list order ahead of the menu item's own
      // children. A separator gets no tag or click but still counts: in A, "-", B the last has tag
      // 3, and its click gives index 2.
      tool_menu_item_->Insert(At(i), name, kSeparatorTitle);
      continue;
    }
    classlib::TMenuItem& item = tool_menu_item_->Insert(At(i), name, Get(i));
    item.Tag = i + 1;
    item.OnClick = [this, tag = i + 1] { OnItemClick(tag); };
    if (show_icons_) item.ImageIndex = IconIndexOf(i);
  }
  if (OnRefreshed) OnRefreshed(*this);
}

void TToolsManager::OnItemClick(std::int32_t tag) {
  const std::int32_t index = tag - 1;
  // A handler takes over the click entirely; the program is started here only when none is set.
  if (OnToolItemClick) {
    bool handled = false;
    OnToolItemClick(*this, index, handled);
    return;
  }
  if (index < 0 || index >= GetCount()) return;
  // The program is one argument as it stands, spaces included; only the parameters are split.
  std::vector<std::string> argv{Get2(index)};
  for (std::string& argument : SplitCommandLine(Get4(index))) argv.push_back(std::move(argument));
  // A tool that cannot be started fails silently, as the shell's open does.
  (void)os::SpawnDetached(argv, Get3(index));
}

void TToolsManager::Loaded() {
  TComponent::Loaded();
  // The storage must be linked by now, as Load does nothing without one.
  if (AutoLoad) Load();
}

void TToolsManager::Notification(classlib::TComponent* component, classlib::TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == classlib::opRemove && component == menu_storage_) {
    menu_storage_ = nullptr;
  } else if (operation == classlib::opInsert && menu_storage_ == nullptr) {
    // With no storage set, the first one inserted is adopted; later ones do not replace it.
    if (auto* storage = dynamic_cast<TMenuStorage*>(component)) SetMenuStorage(storage);
  }
}

}  // namespace actions
