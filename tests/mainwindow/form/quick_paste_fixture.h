// A started main window with clips for the quick-paste menus: rows written with their
// excerpt, title, group and modification time (minutes before now, so the built-in quick
// group, which lists the last day's changes, holds them), fixed time/date lines, and a dump of
// a menu tree (caption, Tag, image and marks, one line per item, indented by depth).
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "clipstore/clip_store.h"
#include "paste_fixture.h"
#include "platform/classlib/menu.h"

namespace testing_support {

class QuickPasteTest : public PasteTest {
 protected:
  void SetUp() override {
    PasteTest::SetUp();
    // Literal formats: the items read the same at every run.
    options().MemoTimePastes.SetLines({"Today", "Now"});
  }

  struct QuickClip {
    std::string text{};
    std::string title{};
    std::string excerpt{};
    std::int32_t parent = 4;  // "New"
    double minutes_ago = 10;
    std::int32_t format_num = 0;
    std::string file_list{};
    std::string application_path{};
  };
  std::int32_t AddClip(const QuickClip& clip) {
    main().PostTableClips();
    dbc::TLEDRATable& clips = main().Store()->TableClips;
    clips.Append();
    clips.FieldByName("ParentId").SetAsInteger(clip.parent);
    clips.FieldByName("Title").SetAsString(clip.title);
    clips.FieldByName("ClipText").SetAsString(clip.text);
    clips.FieldByName("ClipFormatNum").SetAsInteger(clip.format_num);
    clips.FieldByName("FileList").SetAsString(clip.file_list);
    clips.FieldByName("FullApplicationPath").SetAsString(clip.application_path);
    const double when = main().GetCurrentDateTime() - clip.minutes_ago / (24 * 60);
    clips.FieldByName("CreationDateTime").SetAsDateTime(when);
    clips.FieldByName("ModificationDateTime").SetAsDateTime(when);
    clips.Post();
    const std::int32_t index = clips.FieldByName("Index").AsInteger();
    // The excerpt as given, whatever the table's events made of the text.
    clips.Edit();
    clips.FieldByName("ExcerptText").SetAsString(clip.excerpt.empty() ? clip.text : clip.excerpt);
    clips.Post();
    return index;
  }

  static void DumpItems(const classlib::TMenuItem& menu, int depth, std::ostringstream& out) {
    for (const auto& item : menu.Items()) {
      out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "[" << item->Tag << "] "
          << item->Caption();
      if (item->ImageIndex >= 0) out << " {" << item->Images << ":" << item->ImageIndex << "}";
      if (item->Submenu) out << " (submenu)";
      if (item->Checked) out << " (checked)";
      if (item->Bold) out << " (bold)";
      if (item->Label) out << " (label " << item->FontSizePercent << "%)";
      if (!item->Visible) out << " (hidden)";
      out << "\n";
      DumpItems(*item, depth + 1, out);
    }
  }
  static std::string Dump(const classlib::TMenuItem& menu) {
    std::ostringstream out;
    DumpItems(menu, 0, out);
    return out.str();
  }
  // The clip items directly on the menu (Tag 0 or more, not a submenu, a label or a command).
  static int ClipItemCount(const classlib::TMenuItem& menu) {
    int count = 0;
    for (const auto& item : menu.Items()) {
      if (item->Tag >= 0 && !item->Submenu && !item->Label && item->Caption() != "-") ++count;
    }
    return count;
  }
  static classlib::TMenuItem* FindCaption(classlib::TMenuItem& menu, const std::string& caption) {
    for (const auto& item : menu.Items()) {
      if (item->Caption() == caption) return item.get();
      if (classlib::TMenuItem* found = FindCaption(*item, caption)) return found;
    }
    return nullptr;
  }
};

}  // namespace testing_support
