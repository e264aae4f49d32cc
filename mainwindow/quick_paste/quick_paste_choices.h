// The quick-paste host's per-clip choices menu: its fixed commands, and the paste-template
// items rebuilt between its two template separators each time it opens ("Paste using Quick
// Template", then one item per "@" line of the paste templates, tagged 1, 2, 3 ...). What a
// command does to the clip is the main window's. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/classlib/menu.h"
#include "platform/classlib/property_value.h"

namespace mainwindow {

// The quick template item's tag; named templates count from 1.
inline constexpr int kQuickTemplateTag = -1;
inline constexpr int kTemplateImageIndex = 11;

class TQuickPasteChoicesMenu {
 public:
  TQuickPasteChoicesMenu();

  classlib::TMenu QuickPopupMenuMoreOptions{"QuickPopupMenuMoreOptions", ""};

  // Before each opening: the template items out, then in again from the templates' lines.
  void BuildTemplateItems(const classlib::TStringLines& paste_templates);
  // The template a tag names: the tag-th "@" line without its "@"; nothing for a tag without
  // one (the quick template's tag included).
  static std::optional<std::string> TemplateNameOfTag(const classlib::TStringLines& paste_templates,
                                                      int tag);

  // A template item chosen, with its tag.
  std::function<void(int tag)> OnTemplateItem;
  // A fixed command chosen, by its item name.
  std::function<void(const std::string& item_name)> OnCommand;

 private:
  classlib::TMenuItem& AddCommand(const std::string& name, const std::string& caption);
  void AddTemplateItem(std::size_t position, const std::string& caption, int tag);
};

}  // namespace mainwindow
