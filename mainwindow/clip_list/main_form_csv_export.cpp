// Exporting clips to a CSV file: the save dialog, the export options, the file itself and the
// selected clips' Index list.
#include <cctype>
#include <charconv>
#include <cstdio>

#include "clipstore/clip_store.h"
#include "mainwindow/clip_list/csv_export.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/exception.h"
#include "platform/desktop/message_box.h"
#include "platform/os/file_replace.h"
#include "util/kv_text.h"

namespace mainwindow {
namespace {

std::string TrimmedCopy(std::string text) {
  KV_Trim(text);
  return text;
}

// The clip Index of a grid cell; false for anything but a whole decimal number.
bool ParseGridIndex(const std::string& text, std::int32_t& index) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, index);
  return !text.empty() && error == std::errc() && stop == end;
}

bool IsFieldNameText(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// The field list as it goes into the SELECT: "*", or names separated by commas. The option is
// text anyone with the settings file can change, so anything else is refused rather than
// becoming part of the statement.
std::string CheckedExportFields(const std::string& fields) {
  const std::string trimmed = TrimmedCopy(fields);
  if (trimmed.empty() || trimmed == "*") return "*";
  std::string checked;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = trimmed.find(',', start);
    const std::string name = TrimmedCopy(trimmed.substr(start, comma - start));
    if (!IsFieldNameText(name)) {
      throw classlib::Exception("Invalid field name in the export field list: \"" + name + "\"");
    }
    checked += (checked.empty() ? "" : ", ") + name;
    if (comma == std::string::npos) return checked;
    start = comma + 1;
  }
}

// The export's output: text mode, every LF stored as CR LF.
// The export goes to a fresh file beside the target, renamed over it only when every line was
// written: a failed export leaves a file the user already had as it was, and no half file.
class CsvFileWriter {
 public:
  explicit CsvFileWriter(const std::string& path) : file_(path) {
    if (!file_.IsOpen()) throw classlib::Exception("Cannot create file \"" + path + "\"");
    pending_.reserve(kFlushBytes + 4096);
  }
  void WriteLine(const std::string& line) {
    for (char c : line) {
      if (c == '\n') pending_ += '\r';
      pending_ += c;
    }
    pending_ += "\r\n";
    if (pending_.size() >= kFlushBytes) Flush();
  }
  void Close() {
    Flush();
    if (!file_.Commit()) throw classlib::Exception("Cannot write to the export file");
  }

 private:
  static constexpr std::size_t kFlushBytes = 1 << 16;
  void Flush() {
    if (!file_.Write(pending_)) throw classlib::Exception("Cannot write to the export file");
    pending_.clear();
  }

  os::FileReplacement file_;
  std::string pending_;
};

}  // namespace

bool TMainForm::ExportClipsToFile(const std::string& file, const std::string& where,
                                  const std::string& fields, bool convert) {
  if (Store() == nullptr) return false;
  dbc::TLEDRAQuery& query = Store()->LEDRAQueryClipHelper;
  // A live result reads the clip table's rows in place; a canned one would first copy every
  // row, blobs included, into a result table.
  const bool was_live = query.RequestLive;
  query.RequestLive = true;
  bool written = false;
  try {
    CsvFileWriter out(file);
    PostTableClips();
    query.Close();
    query.SQL().SetText("select " + CheckedExportFields(fields) + " from " +
                        std::string(clipstore::kClipTableName) +
                        (where.empty() ? std::string() : " WHERE " + where));
    query.ExecSQL();
    if (query.Active() && !query.IsEmpty()) {
      std::string header;
      for (const classlib::TField* field : query.Fields()) {
        header += (header.empty() ? "" : ", ") + field->FieldName();
      }
      out.WriteLine(header);
      query.First();
      std::string line;
      while (!query.Eof()) {
        line.clear();
        for (const classlib::TField* field : query.Fields()) {
          if (!line.empty() || field != query.Fields().front()) line += ',';
          line += CsvQuoteValue(CsvFieldText(*field), convert, field->DataType());
        }
        out.WriteLine(line);
        query.Next();
      }
    }
    out.Close();
    written = true;
  } catch (const classlib::EDatabaseError& error) {
    ShowStatusMessageError("Error EX28efsql: " + std::string(error.what()), true, false, false);
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("Error EX29efsql: " + std::string(error.what()), true, false, false);
  } catch (const std::exception&) {
    ShowStatusMessageError("Exception in ExportClipsToFile.", false, false, false);
  }
  query.Close();
  query.RequestLive = was_live;
  return written;
}

bool TMainForm::ExportClipsUsingOptions(bool wholeDatabase, const std::string& file,
                                        std::string where) {
  dbc::TLEDRATable* clips = ClipTable();
  if (where.empty() && !wholeDatabase && clips != nullptr && clips->Filtered()) {
    where = clips->Filter();
  }
  const std::string fields = options_ != nullptr ? options_->EditCsvExportFields.Text() : "*";
  const bool convert =
      options_ != nullptr && options_->CheckBoxExportCsvConvertNewlines.Checked();
  return ExportClipsToFile(file, where, fields.empty() ? "*" : fields, convert);
}

void TMainForm::ExportClipsWithDialog(bool wholeDatabase, const std::string& where) {
  if (SaveDialogExportClips.initial_dir.empty()) SaveDialogExportClips.initial_dir = ConfigDir;
  SaveDialogExportClips.title = "Export Clips to File..";
  SaveDialogExportClips.file_name = "ExportedClips.csv";
  SuspendStayOnTop();
  const std::optional<std::string> file = RunFileDialog(SaveDialogExportClips);
  ResumeStayOnTop();
  if (!file) return;
  if (ExportClipsUsingOptions(wholeDatabase, *file, where)) {
    desktop::ShowMessageBox("CSV File exported to:\r\n\r\n" + *file +
                                "\r\n\r\n Tip: You can change some export options from the "
                                "Backup/Maintenance tab.",
                            "Export finished", desktop::MessageBoxButtons::kOk,
                            desktop::MessageBoxIcon::kInformation);
  }
}

std::string TMainForm::BuildIndexInFilter() const {
  std::string list;
  for (const std::int32_t index : SelectedClipList) {
    if (!list.empty()) list += ',';
    list += std::to_string(index);
  }
  return "INDEX IN (" + list + ")";
}

void TMainForm::ExportSelectedClips(bool requireTwo) {
  SelectedClipList.clear();
  for (const int row : tvClips.SelectedRows()) {
    const std::optional<std::string> cell = tvClips.CellValue(row, 0);
    std::int32_t index = 0;
    if (cell && ParseGridIndex(*cell, index)) SelectedClipList.push_back(index);
  }
  const std::size_t needed = requireTwo ? 2 : 1;
  ExportClipsWithDialog(false, SelectedClipList.size() < needed ? "" : BuildIndexInFilter());
}

}  // namespace mainwindow
