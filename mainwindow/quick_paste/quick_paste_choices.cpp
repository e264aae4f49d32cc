/*
 * Builds the choices menu once, in the constructor, and swaps only its template block afterwards.
 * Fixed commands report through OnCommand by item name, template items through OnTemplateItem by
 * tag. BuildTemplateItems hands out the tags and TemplateNameOfTag turns one back into a template,
 * so both must be given the same lines and count them alike.
 */
#include "mainwindow/quick_paste/quick_paste_choices.h"

namespace mainwindow {
namespace {

// BuildTemplateItems removes items by this prefix, so a fixed item whose name began with it would
// vanish at the next rebuild.
constexpr char kTemplateItemPrefix[] = "TemplateItem";
constexpr char kEndTemplates[] = "TBXSeparatorItem_EndTemplates";
constexpr char kSampleTemplateItem[] = "TBXItem_SamplePasteTemplateMenuItem";

}  // namespace

TQuickPasteChoicesMenu::TQuickPasteChoicesMenu() {
  classlib::TMenu& menu = QuickPopupMenuMoreOptions;
  AddCommand("ItemClipChoice_MarkFavorite", "&Mark this clip as a favorite");
  menu.Add("Separator1", "-");
  AddCommand("ItemClipChoice_StackStart", "&Set stack start marker here");
  menu.Add("Separator2", "-");
  AddCommand("ItemClipChoice_DeleteClip", "&Delete this clip now");
  menu.Add("Separator3", "-");
  AddCommand("ItemClipChoice_PrintClip", "&Print this clip");
  menu.Add("Separator4", "-");
  AddCommand("ItemPastePlaintext", "Paste clip as plain &text");
  AddCommand("ItemPasteUsingSendkeys", "Paste clip &using simulated keystrokes (sendkeys method)");
  menu.Add("Separator5", "-");
  AddCommand("ItemClipChoice_ViewClip", "&View image clip");
  AddCommand("ItemClipChoice_EditExternalClip", "&Edit image clip");
  AddCommand("ItemClipChoice_CopyExternalClipPath", "C&opy image path to clipboard");
  menu.Add("TBXSeparatorItem_StartTemplates", "-");
  // The design's sample item, replaced at the first opening.
  menu.Add(kSampleTemplateItem, "Sample paste menu template item").ImageIndex = kTemplateImageIndex;
  menu.Add(kEndTemplates, "-");
  AddCommand("TBXItemPasteAsFile", "Paste Clip as &File..");
  menu.Add("Separator6", "-");
  AddCommand("ItemClipChoice_Cancel", "&Cancel");
}

classlib::TMenuItem& TQuickPasteChoicesMenu::AddCommand(const std::string& name,
                                                        const std::string& caption) {
  // OnCommand is looked up when the item is chosen, so it may be set after the menu is built;
  // while it is unset a choice does nothing. The handler holds this, so the object must stay at
  // its address.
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
  // Runs from the last item down, because a removal shifts the items after it and an upward loop
  // would skip one.
  for (std::size_t i = menu.Items().size(); i-- > 0;) {
    const std::string& name = menu.Items()[i]->Name();
    if (name.starts_with(kTemplateItemPrefix) || name == kSampleTemplateItem) menu.RemoveAt(i);
  }
  // Looked up after the removals, since they move the separator. Each insert then pushes it one
  // place further down.
  std::size_t position = menu.IndexOf(kEndTemplates);
  AddTemplateItem(position++, "Paste using Quick Template", kQuickTemplateTag);
  int tag = 0;
  for (const std::string& line : paste_templates) {
    // Other lines use up no tag: "@A", "x", "@B" give A tag 1 and B tag 2.
    if (!line.starts_with("@")) continue;
    AddTemplateItem(position++, line.substr(1), ++tag);
  }
}

std::optional<std::string> TQuickPasteChoicesMenu::TemplateNameOfTag(
    const classlib::TStringLines& paste_templates, int tag) {
  int seen = 0;
  for (const std::string& line : paste_templates) {
    // The count is at least 1 whenever it is compared, so a tag of 0 or below finds nothing.
    if (line.starts_with("@") && ++seen == tag) return line.substr(1);
  }
  return std::nullopt;
}

}  // namespace mainwindow
