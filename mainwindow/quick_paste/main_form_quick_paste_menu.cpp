// TMainForm's quick-paste menus as they are filled: the main menu's sections in their order,
// the group-hotkey menu, one group's section (inline or as a submenu that fills itself when it
// opens), clip captions, accelerators and the Tag convention the item handlers rely on:
// a clip item carries its clip's Index, a group submenu its group's Index, -1 separators and
// the stack submenu, -2 the window, options and print items, -3 cancel, -5 to -7 the stack
// commands.
#include <algorithm>

#include "actions/strftime_date.h"
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/quick_paste/quick_paste_tags.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/code_page.h"
#include "util/kv_convert.h"
#include "util/kv_text.h"
#include "util/kvb_split.h"

namespace mainwindow {
namespace {

using namespace quickpaste;

// Upper bound on the title column, applied after the user's own maximum width. It counts bytes,
// because titles are measured with size().
constexpr int kMaxTitleWidth = 300;
// Limit for a clip's hint text, applied before ampersands are doubled, so the finished hint can be
// longer.
constexpr std::size_t kHintLimit = 1024;
// Passed as max_count when a group submenu opens. The clip loop stops only after going one past
// that number, so up to 81 clips appear.
constexpr int kGroupSubmenuCount = 80;
// How many fills a thumbnail may go unused before it is dropped.
constexpr std::uint32_t kThumbnailGenerations = 3;

// Callers capture the returned reference in the item's own click handler, so the item must stay at
// the same address for as long as it can be clicked. An image_index below 0 leaves the item
// without a picture.
classlib::TMenuItem& AddMenuItem(classlib::TMenuItem& target, const std::string& caption, int tag,
                                 int image_index = -1, const char* name = "") {
  classlib::TMenuItem& item = target.Add(name, caption);
  item.Tag = tag;
  if (image_index >= 0) {
    item.Images = kToolbarImages;
    item.ImageIndex = image_index;
  }
  return item;
}

void AddSeparator(classlib::TMenuItem& target) { AddMenuItem(target, "-", kTagSeparator); }

// Excerpts keep a line break as the two characters '\' 'n'.
std::string HintLineBreaks(std::string text) {
  Kvb_ReplaceAll(text, "\\n", "\r\n");
  return text;
}

// In a caption a single ampersand marks the accelerator letter, while a doubled one shows as a
// plain character. Apply this to clip text only, before the accelerator prefix is put in front.
std::string DoubleAmpersands(std::string text) {
  Kvb_ReplaceAll(text, "&", "&&");
  return text;
}

// The two dots come on top of the limit: with limit 4, "abcdef" becomes "abcd..", while a text of
// exactly 4 characters stays whole.
std::string CutWithDots(const std::string& text, std::size_t limit) {
  return os::Cp1252Length(text) > limit ? std::string(os::Cp1252Head(text, limit)) + ".." : text;
}

}  // namespace

// Position 7 gives "&7 - ", 10 gives "&A - " and 25 gives "&P - "; later rows get blanks and no
// key. The letters Q to Y are fixed prefixes in the main menu. Callers raise their counter first,
// so the first row is normally 1.
std::string TMainForm::MakeMenuAccelerator(int position) {
  if (position >= 0 && position <= 9) return "&" + std::to_string(position) + " - ";
  if (position >= 10 && position <= 25) {
    return std::string("&") + static_cast<char>('A' + (position - 10)) + " - ";
  }
  return "    ";
}

// The option may hold zero or less, and the callers handle that differently: the clip rows then
// use 999, the last-clip caption at least 10.
std::int32_t TMainForm::GetMaxQuickPasteExcerptSize() const {
  return static_cast<std::int32_t>(options_->acNumberEditMaxQuickPasteExcerptSize.Value());
}

bool TMainForm::ShowsApplicationIcons() const {
  return options_->ComboBoxApplicationIcons.ItemIndex() != 0;
}

std::string TMainForm::CleanQuickPasteTitle(const std::string& title) {
  if (title.empty() || !options_->CheckBoxQpShowTitle.Checked()) return {};
  if (options_->CheckBoxClipTitleOverride.Checked()) {
    const std::size_t open = title.find('[');
    if (open != std::string::npos) {
      // The search starts after the opening bracket, so an earlier stray ']' is ignored. Without a
      // closing one the title goes on to the parenthesis rule.
      const std::size_t close = title.find(']', open + 1);
      if (close != std::string::npos) return title.substr(open + 1, close - open - 1);
    }
  }
  if (options_->CheckBoxOnlyShowTitleNoParen.Checked() && title.find('(') != std::string::npos) {
    // A size note such as "(12 kb)" may stay, and so may the note of a picture clip whose file
    // is gone: without it that clip's item would read empty.
    for (const char* note : {"kb)", "mb)", "gb)", kImageMissingNote, kFileNotFoundNote}) {
      if (title.find(note) != std::string::npos) return title;
    }
    return {};
  }
  return title;
}

bool TMainForm::FillQuickPaste(classlib::TMenu& menu) {
  const desktop::WindowHandle front = platform_.Windows().ForegroundWindow();
  // One of our own windows is no target for a paste, so the previously remembered window is kept.
  // The click handlers wait for LastActiveWindow before they paste.
  if (!IsOwnFormWindow(front) && front != LastActiveWindow) LastActiveWindow = front;
  menu.Clear();

  // The thumbnails' size and stretch come from the options as they are applied.
  QuickPasteThumbnails.PurgeOlderThan(kThumbnailGenerations);
  // Thumbnail age is counted in fills of this menu: neither the group-hotkey menu nor an opening
  // submenu starts a generation.
  QuickPasteThumbnails.NewGeneration();

  // The same count serves each clip group below. Zero removes those sections altogether, even the
  // All Clips submenu, because AddClipGroupToPopupMenu returns before it looks at submenu mode.
  const auto count = static_cast<std::int32_t>(options_->acNumberEditQuickPasteCount.Value());
  // Shared by the sections below so that accelerators run on from one to the next instead of
  // starting again at 1.
  int counter = 0;
  AddClipGroupToPopupMenu("&", &menu, nullptr, QuickGroupIndex, count, counter,
                          options_->RadioGroupShowQuickGroups.ItemIndex(), "Quick and Recent Clips");
  AddQuickActionsToPopupMenu(menu, counter, "&O - ", options_->RadioGroupShowQuickActions.ItemIndex(),
                             "Quick Actions on Selected Text",
                             [this](classlib::TMenuItem* item) { QuickPopupClickQuickAction(item); },
                             39);

  // The last clip's two items show its text as stored now: the panel may have edited it.
  RecallNewestClipText();
  // An excerpt size of 100 leaves 70 characters for the clip text here; a size of 40 or less, zero
  // included, leaves 10.
  const std::size_t last_limit =
      static_cast<std::size_t>(std::max<std::int32_t>(GetMaxQuickPasteExcerptSize() - 30, 10));
  classlib::TMenuItem& other = AddMenuItem(
      menu, "&P - More actions on last clip (" + CutWithDots(LastAddedClipText, last_limit) + ")",
      0, 33);
  other.OnClick = [this] { OnShowQuickPasteOtherActions(); };
  // LastClipIndex is -1 until there is a last clip; the click handler makes the same test and only
  // beeps.
  other.Enabled = LastClipIndex != -1;

  AddClipGroupToPopupMenu("&Q - ", &menu, nullptr, FavoritesGroupIndex, count, counter,
                          options_->RadioGroupShowFaves.ItemIndex(), "Favorite Clips");
  AddTimeDatePasteItems(options_->MemoTimePastes.Lines(), menu, counter, "&R - ",
                        options_->RadioGroupShowTimePresets.ItemIndex(), "Time/Date TextClips", 42);
  AddSeparator(menu);

  classlib::TMenuItem& stack = AddMenuItem(menu, "&S - Stack operations", kTagSeparator, 27);
  stack.Submenu = true;
  AddMenuItem(stack, "&S - Set stack start marker", kTagStackSet, 46).OnClick = [this] {
    ItemClipStackMarkerStartClick();
  };
  // A StackMarker of -1 means no start marker is set, so only the command that sets one is
  // offered.
  if (StackMarker != -1) {
    AddMenuItem(stack, "&C - Clear stack start marker", kTagStackClear).OnClick = [this] {
      ItemStackMarkerClearClick();
    };
    const std::string next = StackNextItemText.empty() ? "[empty?]" : StackNextItemText;
    AddMenuItem(stack, "&P - Pop next item off stack: (" + next + ")", kTagStackPaste).OnClick =
        [this] { ItemClipStackMarkerPopAndPaste(); };
    AddMenuItem(stack, "&B - Paste entire stack as one text Block", kTagStackPaste).OnClick =
        [this] { OnStackMarkerPasteAllAsBlock(); };
    AddMenuItem(stack, "&T - Paste entire stack using Tabs", kTagStackPaste).OnClick = [this] {
      OnStackMarkerPasteAllWithTabs();
    };
  }
  AddSeparator(menu);
  AddFormattingPresetItems(menu, counter, "&T - ");
  AddSeparator(menu);
  // This group is a submenu whatever the options say, so its clips are read only when it opens,
  // and then up to the submenu's own limit instead of count.
  AddClipGroupToPopupMenu("&U - ", &menu, nullptr, AllGroupIndex, count, counter, kModeSubmenu,
                          "All Clips");

  AddSeparator(menu);
  AddMenuItem(menu, "&V - Show options/preferences dialog", kTagCommand, 17).OnClick = [this] {
    OptionsItemClick();
  };
  classlib::TMenuItem& show = AddMenuItem(menu, "&W - Show main window", kTagCommand, 43);
  // Capturing the reference binds the handler to the menu item itself, not to a local of this
  // function, so it still works after the fill returns.
  show.OnClick = [this, &show] { QuickPopupClick(&show); };
  AddSeparator(menu);
  classlib::TMenuItem& cancel = AddMenuItem(menu, "&X - Cancel", kTagCancel, 44);
  // QuickPopupClick returns on this negative tag without pasting or asking for another popup, so
  // the menu simply closes.
  cancel.OnClick = [this, &cancel] { QuickPopupClick(&cancel); };
  AddSeparator(menu);
  AddMenuItem(menu, "&Y - Print Last Clip" + BuildLastClipMenuExcerpt(), kTagCommand, 16).OnClick =
      [this] { ItemTrayPrintLastClipClick(); };
  classlib::TMenuItem& label =
      AddMenuItem(menu, "(right-click or shift-click on a clip to show additional action menu)", 0);
  // This row's Tag of 0 could pass for a clip Index. It has no click handler, and WMTB2RightClick
  // rejects it because its name is not kClipItemName.
  label.Label = true;
  label.FontSizePercent = 90;
  return true;
}

// Builds a short menu from a list of group numbers separated by semicolons. A piece that is no
// number becomes -1 and is skipped, so "3;x;5" shows groups 3 and 5.
bool TMainForm::FillQuickPaste_GroupString(classlib::TMenu& menu, const std::string& group_list) {
  Trace("TMainForm::FillQuickPaste_GroupString " + group_list);
  const desktop::WindowHandle front = platform_.Windows().ForegroundWindow();
  if (!IsOwnFormWindow(front) && front != LastActiveWindow) LastActiveWindow = front;
  menu.Clear();
  const auto count = static_cast<std::int32_t>(options_->acNumberEditQuickPasteCount.Value());
  // Declared outside the loop so that a second group's accelerators continue after the first
  // group's.
  int counter = 0;
  std::string rest = group_list;
  while (!rest.empty()) {
    std::string piece;
    Kvb_SplitAtFirst(rest, piece, ";", true);
    const std::int32_t group = Kvb_StringToIntDefault(piece, -1);
    if (group < 0) continue;
    AddClipGroupToPopupMenu("&", &menu, nullptr, group, count, counter,
                            options_->RadioGroupShowQuickGroups.ItemIndex(), "Hotkey Triggered");
    AddSeparator(menu);
  }
  classlib::TMenuItem& show = AddMenuItem(menu, "&W - Show main window", kTagCommand);
  show.OnClick = [this, &show] { QuickPopupClick(&show); };
  AddSeparator(menu);
  classlib::TMenuItem& cancel = AddMenuItem(menu, "&X - Cancel", kTagCancel);
  cancel.OnClick = [this, &cancel] { QuickPopupClick(&cancel); };
  return true;
}

namespace {

// A group's submenu: empty while closed, filled by its OnPopup.
classlib::TMenuItem& AddGroupSubmenu(classlib::TMenuItem& target, const std::string& caption,
                                     std::int32_t group_index, std::int32_t image_index) {
  // The group's Index travels in Tag because QuickPopupGroupPopup has nothing else to tell it
  // which group to load.
  classlib::TMenuItem& item = AddMenuItem(target, caption, group_index);
  item.Submenu = true;
  if (image_index >= 0) {
    item.Images = kGroupImages;
    item.ImageIndex = image_index;
  }
  return item;
}

}  // namespace

// Clearing first keeps a repeated opening from doubling the rows. The null parent is fine because
// inline mode with a submenu never touches it. Child groups become submenus bound to this same
// method, so the tree is read one level at a time.
void TMainForm::QuickPopupGroupPopup(classlib::TMenuItem& submenu) {
  submenu.Clear();
  int counter = 0;
  AddClipGroupToPopupMenu("&", nullptr, &submenu, submenu.Tag, kGroupSubmenuCount, counter,
                          kModeInline, "");
}

void TMainForm::QuickPopupGroupCloseUp(classlib::TMenuItem& submenu) { submenu.Clear(); }

// Adds one group either as a single closed submenu or inline, with child groups ahead of clips.
// Submenu mode needs a parent; inline mode fills submenu if given, otherwise parent. The counter
// goes in as the last number used and comes back raised by each numbered row.
void TMainForm::AddClipGroupToPopupMenu(const std::string& prefix, classlib::TMenu* parent,
                                        classlib::TMenuItem* submenu, std::int32_t group_index,
                                        std::int32_t max_count, int& counter, int mode,
                                        const std::string& caption) {
  // A bare "&" asks for numbered accelerators in both modes. A fixed prefix such as "&Q - " is
  // kept for a submenu entry, but inline it gives way to numbering, since several rows cannot
  // share one letter.
  const bool auto_accelerators = prefix == "&" || (prefix.starts_with("&") && mode == kModeInline);
  if (max_count == 0 || mode == kModeHidden) return;
  const auto bind_group_events = [this](classlib::TMenuItem& item) {
    item.OnPopup = [this, &item] { QuickPopupGroupPopup(item); };
    item.OnCloseUp = [this, &item] { QuickPopupGroupCloseUp(item); };
  };

  if (mode == kModeSubmenu) {
    // The counter moves even when a fixed prefix is shown, so a "&Q - " entry still uses up a
    // number.
    ++counter;
    const std::string shown_prefix = auto_accelerators ? MakeMenuAccelerator(counter) : prefix;
    std::int32_t image = -1;
    // A failed lookup may have changed image, so it is set back to -1, which AddGroupSubmenu takes
    // as no picture.
    if (!GetGroupImageIndex(group_index, image)) image = -1;
    bind_group_events(AddGroupSubmenu(*parent, shown_prefix + caption, group_index, image));
    AddSeparator(*parent);
    return;
  }

  classlib::TMenuItem& target = submenu != nullptr ? *submenu : *parent;
  QuickPasteChildGroups children;
  BuildChildGroupList(group_index, children, true);
  for (std::size_t i = 0; i < children.indexes.size(); ++i) {
    ++counter;
    const std::string shown_prefix = auto_accelerators ? MakeMenuAccelerator(counter) : prefix;
    bind_group_events(AddGroupSubmenu(target, shown_prefix + children.titles[i],
                                      children.indexes[i], children.image_indexes[i]));
  }
  if (!children.indexes.empty()) AddSeparator(target);

  const bool want_icons = ShowsApplicationIcons();
  const bool want_thumbnails = options_->CheckBoxQuickpasteShowThumbnails.Checked();
  // The lists run in parallel: position k in indexes, titles, excerpts and image_keys describes
  // the same clip.
  QuickPasteClipLists clips;
  // The section shows the last max_count + 1 rows at most.
  BuildClipIndexList(group_index, clips, want_icons, want_thumbnails, true,
                     static_cast<std::size_t>(std::max<std::int32_t>(max_count, 0)) + 1);
  if (!clips.indexes.empty()) {
    const bool show_title = options_->CheckBoxQpShowTitle.Checked();
    const bool hide_text_with_title = options_->CheckBoxHideClipTextWhenTitle.Checked();
    if (show_title) {
      int width = 0;
      // Titles are cleaned before they are measured, so a title that gets shortened or dropped
      // does not widen the column.
      for (std::string& title : clips.titles) {
        title = CleanQuickPasteTitle(title);
        width = std::max(width, static_cast<int>(title.size()));
      }
      const auto max_width = static_cast<int>(options_->acNumberEditQpMaxWidth.Value());
      // The option can only narrow the column: with a longest title of 40 and a maximum of 25 the
      // width is 25, with a longest of 12 it stays 12. The clamp then turns a negative option
      // value into 0.
      if (options_->CheckBoxQpMaxWidthTitle.Checked() && max_width < width) width = max_width;
      width = std::clamp(width, 0, kMaxTitleWidth);
      for (std::size_t i = 0; i < clips.titles.size(); ++i) {
        std::string& title = clips.titles[i];
        const int length = static_cast<int>(title.size());
        int shown = length;
        // With equal widths each title is fitted to the column. Otherwise only a long title
        // followed by visible text is cut: at width 25, a title of 40 shrinks to 25, one of 12
        // stays, and one of 40 without text keeps its full length.
        if (options_->CheckBoxQpEqualWidths.Checked()) {
          shown = width;
        } else if (length > width && !hide_text_with_title && !clips.excerpts[i].empty()) {
          shown = width;
        }
        if (width == 0) {
          title.clear();
        } else if (shown != length) {
          title = Kvb_FitToWidth(title, shown, '_');
        }
      }
    }
    std::int32_t excerpt_limit = GetMaxQuickPasteExcerptSize();
    if (excerpt_limit <= 0) excerpt_limit = 999;

    // Counts this section's clips alone; counter may already include earlier sections and the
    // child groups above.
    int added = 0;
    // The rows that sort last come first.
    for (std::size_t k = clips.indexes.size(); k-- > 0;) {
      ++counter;
      ++added;
      const std::string shown_prefix = auto_accelerators ? MakeMenuAccelerator(counter) : "";
      std::string title;
      if (show_title) {
        title = clips.titles[k];
      } else if (clips.excerpts[k].empty()) {
        title = clips.titles[k] + " *multi-format blob data*";
      }
      // A clip with neither title nor text (an HTML-only copy, say) still needs a caption.
      if (title.empty() && clips.excerpts[k].empty()) title = "*multi-format blob data*";
      std::string hint = CutWithDots(clips.excerpts[k], kHintLimit);
      std::string excerpt = CutWithDots(clips.excerpts[k], static_cast<std::size_t>(excerpt_limit));
      // Doubling comes after the cuts, so a cut can never split a doubled ampersand and leave a
      // stray accelerator mark.
      title = DoubleAmpersands(title);
      excerpt = DoubleAmpersands(excerpt);
      hint = HintLineBreaks(DoubleAmpersands(hint));
      std::string caption_text;
      if (hide_text_with_title && !title.empty()) {
        caption_text = shown_prefix + title;
      } else if (!title.empty() && !excerpt.empty()) {
        caption_text = shown_prefix + title + " - " + excerpt;
      } else {
        // At most one of the two is non-empty here, so no dash is left dangling.
        caption_text = shown_prefix + title + excerpt;
      }
      // The name lets WMTB2RightClick tell clips from preset and time/date rows, whose tags are
      // also 0 or more.
      classlib::TMenuItem& item = AddMenuItem(target, caption_text, clips.indexes[k], -1, kClipItemName);
      item.OnClick = [this, &item] { QuickPopupClick(&item); };
      item.Hint = hint;
      const std::string& key = clips.image_keys[k];
      if ((want_icons || want_thumbnails) && !key.empty()) {
        std::int32_t image = -1;
        const char* images = nullptr;
        // The first two characters of the key choose the image list and the rest is what gets
        // looked up. A kind that is switched off leaves image at -1, and the item stays without a
        // picture.
        if (key.starts_with("i:") && want_icons) {
          image = GetSystemIconIndex(key.substr(2));
          images = kSystemImages;
        } else if (key.starts_with("t:") && want_thumbnails) {
          image = QuickPasteThumbnails.GetImageIndex(key.substr(2), true);
          images = kThumbnailImages;
        }
        if (image >= 0) {
          item.Images = images;
          item.ImageIndex = image;
        }
      }
      if (clips.indexes[k] == StackMarker) {
        item.Checked = true;
        item.Bold = true;
      }
      // Tested after the row is added, so a max_count of 10 shows 11 clips, matching the limit
      // given to BuildClipIndexList. A negative count passes the zero test above and shows one.
      if (added > max_count) break;
    }
  }
  // Only a section inside a larger menu needs a closing line; a group's own submenu ends with its
  // last clip.
  if (submenu == nullptr) AddSeparator(*parent);
}

void TMainForm::AddFormattingPresetItems(classlib::TMenu& menu, int& counter,
                                         const std::string& prefix) {
  const int mode = options_->RadioGroupQuickTextFormatting.ItemIndex();
  if (mode != kModeSubmenu && mode != kModeInline) return;
  // A copy, so inline presets number on from the caller's counter without changing it; in a
  // submenu numbering restarts at 1.
  int number = counter;
  classlib::TMenuItem* target = &menu;
  if (mode == kModeSubmenu) {
    ++counter;
    const std::string shown_prefix = prefix.empty() ? MakeMenuAccelerator(counter) : prefix;
    target = &AddMenuItem(menu, shown_prefix + "Formatting Presets", 0, 11);
    target->Submenu = true;
    number = 0;
  }
  // Without a formatting object the list is empty, but the dialog item below is still added; its
  // handler checks for null itself.
  const std::vector<TQuickPasteFormatting::Preset> presets =
      QuickPasteFormatting != nullptr ? QuickPasteFormatting->PresetEntries()
                                      : std::vector<TQuickPasteFormatting::Preset>{};
  for (std::size_t i = 0; i < presets.size(); ++i) {
    // Skipped names use no number, yet Tag stays the position in the full list, which
    // RunFormattingPresetByIndex receives. If entry 1 of 0 to 2 is a duplicate, rows 1 and 2 carry
    // tags 0 and 2.
    if (presets[i].duplicate_name) continue;
    ++number;
    classlib::TMenuItem& item = AddMenuItem(
        *target, MakeMenuAccelerator(number) + presets[i].display_name, static_cast<int>(i));
    item.OnClick = [this, &item] { QuickPopupClickFormatter(&item); };
  }
  AddSeparator(*target);
  ++number;
  AddMenuItem(*target,
              MakeMenuAccelerator(number) + "Copy text under cursor and invoke formating dialog..",
              0)
      .OnClick = [this] { QuickPopupClickFormatterCustom(); };
}

// Each caption shows the time of the fill, while Tag keeps the line number so the click handler
// can find the format again and produce the current time. A mode that is neither submenu nor
// inline adds no time rows, just the closing separator.
void TMainForm::AddTimeDatePasteItems(const classlib::TStringLines& lines, classlib::TMenu& menu,
                                      int& counter, const std::string& prefix, int mode,
                                      const std::string& caption, int image_index) {
  classlib::TMenuItem* target = &menu;
  int number = counter;
  if (mode == kModeSubmenu) {
    ++counter;
    const std::string shown_prefix = prefix.empty() ? MakeMenuAccelerator(counter) : prefix;
    target = &AddMenuItem(menu, shown_prefix + caption, 0, image_index);
    target->Submenu = true;
    number = 0;
  }
  if (mode == kModeSubmenu || mode == kModeInline) {
    for (std::size_t line = 0; line < lines.size(); ++line) {
      ++number;
      classlib::TMenuItem& item =
          AddMenuItem(*target, MakeMenuAccelerator(number) + actions::FormatCurrentTime(lines[line]),
                      static_cast<int>(line));
      item.OnClick = [this, &item] { QuickPopupClickTimeDatePaste(&item); };
    }
  }
  if (target == &menu) AddSeparator(menu);
}

}  // namespace mainwindow
