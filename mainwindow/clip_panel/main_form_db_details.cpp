// TMainForm's "DB Details" sheet: the stored fields of the current clip row by name and value.
// The clip's text, its blob and the fields the program keeps for itself are left out.
#include <string_view>

#include "dbengine/components/table_component.h"
#include "mainwindow/form/main_form.h"
#include "platform/classlib/exception.h"

namespace mainwindow {
namespace {

constexpr std::string_view kDbDetailFields[] = {
    "Index",        "UserKeywords",     "ParentId",             "ParentGroup",
    "Application",  "FullApplicationPath", "WindowTitle",       "Title",
    "Description",  "ImageIndex",       "ExcerptText",          "CreationDateTime",
    "ModificationDateTime", "ViewDateTime", "MarkDateTime",     "IsFavorite",
    "UserFlag",     "UserRating",       "Protected",            "Ordering",
    "ClipFormatNum", "DataSize",        "FileList",             "FileCount",
    "HashText",     "ClipBlobInfo",     "Formats",              "BlobSize"};

}  // namespace

void TMainForm::FillDbInfoListView() {
  classlib::TListView& list = ClipPanel.ListViewDbDetails;
  list.Clear();
  try {
    for (const std::string_view field : kDbDetailFields) AddDbInfoListItem(std::string(field), "");
  } catch (const std::exception&) {
    platform_.Beep();
  }
  ClipPanel.Changed();
}

void TMainForm::AddDbInfoListItem(const std::string& field_name, std::string caption) {
  if (caption.empty()) caption = field_name;
  const dbc::TLEDRATable* table = ClipTable();
  if (table == nullptr) throw classlib::Exception("Field '" + field_name + "' not found");
  classlib::TListItem item;
  item.Caption = std::move(caption);
  item.SubItems.push_back(table->FieldByName(field_name).AsString());
  ClipPanel.ListViewDbDetails.Add(std::move(item));
}

}  // namespace mainwindow
