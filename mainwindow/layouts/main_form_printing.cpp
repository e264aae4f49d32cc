// Printing clips: the current clip, the selected clips as one job, the newest clip; text clips
// through the print template, image clips through the image preview; the remembered printer
// and the print item's caption. A job the printer refuses is reported in the status bar.
#include <algorithm>
#include <set>

#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/message_box.h"
#include "util/kv_existence.h"
#include "util/kv_text.h"

namespace mainwindow {
namespace {

constexpr char kPrintItemCaption[] = "&Print Selected Clip(s)";

// Puts CR LF between lines but not after the last: "a" and "b" give "a\r\nb", and no lines give an
// empty text.
std::string JoinedLines(const classlib::TStringLines& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

}  // namespace

bool TMainForm::HasPrinters(desktop::Printing* printer) {
  return printer != nullptr && !printer->PrinterNames().empty();
}

// Names the current printer in the print item's caption only if it is the remembered one. With "A"
// remembered and "B" current, false leaves the plain caption, while true remembers "B" first and
// so adds " to B".
void TMainForm::UpdatePrinterCaption(bool remember) {
  std::string caption = kPrintItemCaption;
  try {
    desktop::Printing* printer = platform_.Printers();
    std::string name;
    // An index of -1 means no current printer and leaves the name empty. Another index outside the
    // list makes at() throw, and the handler below restores the plain caption.
    if (HasPrinters(printer) && printer->CurrentPrinter() != -1) {
      name = printer->PrinterNames().at(static_cast<std::size_t>(printer->CurrentPrinter()));
    }
    if (remember && !name.empty()) LastPrinterName = name;
    if (LastPrinterName == name && !name.empty()) caption += " to " + name;
  } catch (const std::exception&) {
    caption = kPrintItemCaption;
  }
  if (classlib::TMenuItem* item = MainMenuToolbar.Find("ItemPrint")) item->SetCaption(caption);
}

// Makes the named printer current and remembers it. An empty or unknown name leaves the current
// printer alone and only renews the caption, so a remembered printer that is absent for now is not
// forgotten.
void TMainForm::SelectPrinterByName(const std::string& name) {
  Trace("TMainForm::SelectPrinterByName");
  if (name.empty()) {
    UpdatePrinterCaption(false);
    return;
  }
  try {
    desktop::Printing* printer = platform_.Printers();
    const std::vector<std::string> names =
        HasPrinters(printer) ? printer->PrinterNames() : std::vector<std::string>{};
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) {
      UpdatePrinterCaption(false);
      return;
    }
    const int index = static_cast<int>(found - names.begin());
    if (printer->CurrentPrinter() != index) printer->SetCurrentPrinter(index);
    // Callers pass LastPrinterName itself as name, and this call may assign it, so name should not
    // be used after it.
    UpdatePrinterCaption(true);
  } catch (const std::exception&) {
    UpdatePrinterCaption(false);
  }
}

void TMainForm::TBXItemConfigurePrinterClick() {
  desktop::Printing* printer = platform_.Printers();
  if (printer == nullptr) return;
  SuspendStayOnTop();
  // Only a confirmed dialog changes the remembered printer.
  if (printer->ShowPrinterDialog()) UpdatePrinterCaption(true);
  ResumeStayOnTop();
}

std::string TMainForm::ExpandPrintTemplate(const PasteClipFields& fields, std::int32_t index,
                                           const std::string& templateName) {
  std::string print_template =
      options_ != nullptr ? JoinedLines(options_->MemoPrintTemplate.Lines()) : std::string();
  // A named template takes precedence over the options' one. The clip's bare text is returned only
  // when no name is given and the options' template is empty; a named template is applied even if
  // its lookup gives nothing.
  if (!templateName.empty()) print_template = LookupPasteTemplate(templateName);
  if (templateName.empty() && print_template.empty()) return fields.ClipText;
  return ApplyPasteTemplate(print_template, fields.ClipText, index, fields);
}

// Prints one clip on the remembered printer; if its fields cannot be fetched, nothing is printed.
// Format number 1 goes to the image preview, and other formats are printed as text through the
// template.
void TMainForm::PrintClipByIndex(std::int32_t index, const std::string& templateName) {
  PasteClipFields fields;
  if (!FetchClipInfo(CurrentClipBlob, index, fields)) return;
  SelectPrinterByName(LastPrinterName);
  if (fields.ClipFormatNum == 1) {
    PrintImageFile(SplitFileListEntry(fields.FileList), "QVN CLIP: " + fields.Title);
  } else {
    RichEditTemp = ExpandPrintTemplate(fields, index, templateName);
    PrintRichEdit(RichEditTemp, "Clip Printing");
  }
  CurrentClipBlob.clear();
}

// With at most one row selected this prints the current clip. Otherwise each image clip opens its
// own preview during the loop, while text clips are gathered in RichEditTemp and sent as a single
// job at the end.
void TMainForm::TBXItemGridPrintClipClick() {
  if (tvClips.SelectedRowCount() <= 1) {
    ItemPrintClick();
    return;
  }
  SelectPrinterByName(LastPrinterName);
  RichEditTemp.clear();
  const std::string dashes = "//" + std::string(75, '-');
  // The selection is copied, so focusing rows in the loop cannot disturb the iteration or the
  // count in the job's title. A set gives the rows in ascending order.
  const std::set<int> rows = tvClips.SelectedRows();
  int text_clips = 0;
  for (const int row : rows) {
    const std::optional<std::string> cell = tvClips.CellValue(row, 0);
    if (!cell) continue;
    std::int32_t index = 0;
    try {
      // The first column holds the clip's Index; a cell that is not a number makes stoi throw, and
      // the row is skipped.
      index = std::stoi(*cell);
    } catch (const std::exception&) {
      continue;
    }
    // Focusing the row and running the selection handler bring the clip panel to this clip,
    // because the image caption below is read from the panel's title box.
    tvClips.FocusRow(row);
    tvClipsSelectionChanged();
    PasteClipFields fields;
    if (!FetchClipInfo(CurrentClipBlob, index, fields)) continue;
    if (fields.ClipFormatNum == 1) {
      PrintImageFile(SplitFileListEntry(fields.FileList),
                     "QVN CLIP: " + ClipPanel.TitleEdit.Text());
      continue;
    }
    // Trimming keeps blank lines at a clip's ends from separating it from its dashed rules.
    const std::string text = util::TrimSpaceAndControls(ExpandPrintTemplate(fields, index, ""));
    RichEditTemp += dashes + "\r\n" + text + "\r\n" + dashes + "\r\n\r\n";
    ++text_clips;
  }
  // A selection of images alone sends no text job. The title counts the selected rows, not the
  // text clips.
  if (text_clips > 0) {
    PrintRichEdit(RichEditTemp, "Printing " + std::to_string(rows.size()) + " Clips");
  }
  CurrentClipBlob.clear();
}

// The printer is selected before the table is checked, so the item's caption is renewed even when
// there is no clip to print.
void TMainForm::ItemPrintClick() {
  SelectPrinterByName(LastPrinterName);
  dbc::TLEDRATable* clips = ClipTable();
  if (clips == nullptr || !clips->Active() || clips->IsEmpty()) return;
  PrintClipByIndex(clips->FieldByName("Index").AsInteger(), "");
}

void TMainForm::ItemTrayPrintLastClipClick() {
  SelectPrinterByName(LastPrinterName);
  // The clip the item's caption names: the table's highest Index may lie in the recycle bin.
  EnsureNewestClipIndex();
  // After EnsureNewestClipIndex, -1 still means that there is no clip to print.
  if (LastClipIndex == -1) {
    desktop::ShowMessageBox("Error: Last clip not found.", "", desktop::MessageBoxButtons::kOk);
    return;
  }
  PrintClipByIndex(LastClipIndex, "");
}

// Prints with the font chosen in the options, or with the default PrintFont when there is no
// options form. Without printing support it returns silently; a failed job is reported with the
// printer's reason.
void TMainForm::PrintRichEdit(const std::string& text, const std::string& title) {
  desktop::Printing* printer = platform_.Printers();
  if (printer == nullptr) return;
  desktop::PrintFont font;
  if (options_ != nullptr) {
    const TFont& chosen = options_->Button_PrinterFont.Font();
    font.name = chosen.Name;
    font.size_pt = chosen.Size;
    font.bold = (chosen.Style & fsBold) != 0;
    font.italic = (chosen.Style & fsItalic) != 0;
    font.underline = (chosen.Style & fsUnderline) != 0;
    // Keeps the low 24 bits, the colour itself, and drops the top byte: 0xFF000008 becomes
    // 0x000008.
    font.color = static_cast<std::uint32_t>(chosen.Color) & 0xFFFFFF;
  }
  const desktop::PrintResult result = printer->PrintText(title, text, font);
  if (!result.printed) {
    ShowStatusMessageError("Printing \"" + title + "\" failed: " + result.reason, false, false,
                           false);
  }
}

// A missing image file is passed over without a message.
void TMainForm::PrintImageFile(const std::string& file, const std::string& caption) {
  desktop::Printing* printer = platform_.Printers();
  if (printer == nullptr || !KV_FileExists(file.c_str())) return;
  printer->PreviewImage(file, "QVN CLIP", caption);
}

// Moves to the group titled "New" and then to the last row of its clips in the table's current
// order. If no group has that title, the current group and clip stay as they are.
void TMainForm::SelectNewestClipOfGroupNew() {
  clipstore::ClipStore* store = Store();
  if (store == nullptr || !store->TableGroups.Active()) return;
  if (!store->TableGroups.Locate("Title", classlib::TVariant(std::string("New")), 0)) return;
  // The group's refilter runs first: run later, it would leave the grid on another group's row.
  TimerFilterUpdateTimer();
  dbc::TLEDRATable* clips = ClipTable();
  if (clips != nullptr && clips->Active()) clips->Last();
}

}  // namespace mainwindow
