/*
 * Builds a popup menu of clip commands with a block of paste templates in it, and reports clicks
 * through two callbacks: OnCommand gets the item's name, OnTemplateItem its tag.
 * BuildTemplateItems renews the block from the template lines, and TemplateNameOfTag turns a
 * clicked tag back into a name by counting the same way. Both must therefore see the same lines.
 */
#include "mainwindow/form/quick_paste_choices.h"

namespace mainwindow {
namespace {

constexpr char kTemplateItemPrefix[] = "TemplateItem";
constexpr char kEndTemplates[] = "TBXSeparatorItem_EndTemplates";

}  // namespace

TQuickPasteChoicesMenu::TQuickPasteChoicesMenu() {
  classlib::TMenu& menu = QuickPopupMenuMoreOptions;
  AddCommand("ItemMarkFavorite", "&Mark this clip as a favorite");
  menu.Add("Separator1", "-");
  AddCommand("ItemSetStackMarker", "&Set stack start marker here");
  menu.Add("Separator2", "-");
  AddCommand("ItemDeleteClip", "&Delete this clip now");
  menu.Add("Separator3", "-");
  AddCommand("ItemPrintClip", "&Print this clip");
  menu.Add("Separator4", "-");
  AddCommand("ItemPastePlainText", "Paste clip as plain &text");
  AddCommand("ItemPasteSendKeys", "Paste clip &using simulated keystrokes (sendkeys method)");
  menu.Add("Separator5", "-");
  AddCommand("ItemViewImage", "&View image clip");
  AddCommand("ItemEditImage", "&Edit image clip");
  AddCommand("ItemCopyImagePath", "C&opy image path to clipboard");
  menu.Add("TBXSeparatorItem_StartTemplates", "-");
  // The design's sample item, replaced at the first opening.
  AddTemplateItem(menu.Items().size(), "Paste using Template", 0);
  menu.Add(kEndTemplates, "-");
  AddCommand("ItemPasteAsFile", "Paste Clip as &File..");
  menu.Add("Separator6", "-");
  AddCommand("ItemCancel", "&Cancel");
}

classlib::TMenuItem& TQuickPasteChoicesMenu::AddCommand(const std::string& name,
                                                        const std::string& caption) {
  // OnCommand is read at the click, so it may be set after construction. The handler holds this,
  // so the menu object must stay where it is.
  return QuickPopupMenuMoreOptions.Add(name, caption, [this, name] {
    if (OnCommand) OnCommand(name);
  });
}

void TQuickPasteChoicesMenu::AddTemplateItem(std::size_t position, const std::string& caption,
                                             int tag) {
  classlib::TMenuItem& item = QuickPopupMenuMoreOptions.Insert(
      position, kTemplateItemPrefix + std::to_string(tag), caption, [this, tag] {
        if (OnTemplateItem) OnTemplateItem(tag);
      });
  item.Tag = tag;
  item.ImageIndex = kTemplateImageIndex;
}

void TQuickPasteChoicesMenu::BuildTemplateItems(const classlib::TStringLines& paste_templates) {
  classlib::TMenu& menu = QuickPopupMenuMoreOptions;
  // Runs backwards, since a removal shifts the items behind it.
  for (std::size_t i = menu.Items().size(); i-- > 0;) {
    if (menu.Items()[i]->Name().starts_with(kTemplateItemPrefix)) menu.RemoveAt(i);
  }
  // Looked up only after the removals, which move the separator. Each insertion goes in front of
  // it, so the templates keep the order of their lines.
  std::size_t position = menu.IndexOf(kEndTemplates);
  AddTemplateItem(position++, "Paste using Quick Template", kQuickTemplateTag);
  int tag = 0;
  for (const std::string& line : paste_templates) {
    // Only lines with "@" use up a tag: "@A", "x", "@B" give A tag 1 and B tag 2.
    if (!line.starts_with("@")) continue;
    AddTemplateItem(position++, line.substr(1), ++tag);
  }
}

std::optional<std::string> TQuickPasteChoicesMenu::TemplateNameOfTag(
    const classlib::TStringLines& paste_templates, int tag) {
  int seen = 0;
  for (const std::string& line : paste_templates) {
    // Counting starts at 1, so a tag of 0 or below, or one past the last template, finds nothing.
    if (line.starts_with("@") && ++seen == tag) return line.substr(1);
  }
  return std::nullopt;
}

}  // namespace mainwindow
