// The cursor's export of its visible records as delimited text: one line per record ended by
// CR LF, the fields in the order of the caller's list, gathered in a 64 KB output buffer. The
// file is written beside its place and renamed into it at the end, so an existing file is
// replaced whole or, when the export fails, kept as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/base/os_error_code.h"
#include "dbengine/core/cursor/cursor_message_error.h"
#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/transfer/delimited_text_values.h"
#include "dbengine/core/records/field_access.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "platform/os/file_replace.h"

namespace dbe {
namespace {

constexpr std::size_t kOutputBufferBytes = 65536;
constexpr std::string_view kLineEnd = "\r\n";

// Bytes gathered for the file: written out before an item would make them reach 64 KB.
// Failures raise the engine's code of the operating-system error, naming the file.
class TExportBuffer {
 public:
  TExportBuffer(TDataEngine& engine, const std::string& file_name)
      : engine_(engine), file_name_(file_name), file_(file_name) {
    if (!file_.IsOpen()) RaiseFileError();
    bytes_.reserve(kOutputBufferBytes);
  }

  void Append(std::string_view item) {
    if (bytes_.size() + item.size() >= kOutputBufferBytes) Flush();
    if (item.size() >= kOutputBufferBytes) {
      Write(item);
      return;
    }
    bytes_.append(item);
  }

  // Writes what is left and puts the file in its place.
  void Finish() {
    Flush();
    if (!file_.Commit()) RaiseFileError();
  }

 private:
  void Flush() {
    Write(bytes_);
    bytes_.clear();
  }
  void Write(std::string_view bytes) {
    if (!file_.Write(bytes)) RaiseFileError();
  }
  [[noreturn]] void RaiseFileError() {
    engine_.RaiseError(OSErrorToEngineCode(), {.TableName = file_name_});
  }

  TDataEngine& engine_;
  const std::string& file_name_;
  os::FileReplacement file_;
  std::string bytes_;
};

}  // namespace

std::int32_t TDataCursor::ExportTable(const std::string& file_name, char delimiter,
                                      std::span<const TFieldDescriptor> fields,
                                      const TDelimitedTextFormats& formats, bool with_headers,
                                      bool report_progress) {
  if (fields.empty()) {
    RaiseCursorMessage(*this, LEDRA_EXPORTERROR, "No fields specified for export data");
  }
  // The cursor's own definitions: the caller's list only names the fields.
  std::vector<TFieldDescriptor> columns;
  for (const TFieldDescriptor& field : fields) columns.push_back(FindField(field.Name));
  if (IsRemote()) {
    return RemoteTextTransfer(REQUEST_EXPORTTABLE, file_name, delimiter, fields, formats,
                              with_headers, report_progress);
  }
  TExportBuffer output(GetSession().DataEngine(), file_name);
  const std::string separator(1, delimiter);
  SetToBegin();
  if (with_headers) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      output.Append(columns[i].Name);
      output.Append(i + 1 < columns.size() ? std::string_view(separator) : kLineEnd);
    }
  }
  TCursorProgress progress(*this, GetRecordCount());
  std::vector<std::uint8_t> record(static_cast<std::size_t>(GetRecordSize()));
  std::vector<std::uint8_t> value;
  std::int32_t written = 0;
  while (GetNextRecord(record) == 0) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const TFieldDescriptor& field = columns[i];
      value.assign(static_cast<std::size_t>(FieldValueBytes(field)), 0);
      const bool is_null = GetField(field.FieldNumber, record, value);
      const std::optional<std::string> text = ExportValueText(
          field, is_null ? std::nullopt : std::optional<std::span<const std::uint8_t>>(value),
          formats);
      if (!text) {
        RaiseCursorMessage(*this, LEDRA_EXPORTERROR, "Error exporting data value", field.Name);
      }
      output.Append(*text);
      output.Append(i + 1 < columns.size() ? std::string_view(separator) : kLineEnd);
    }
    ++written;
    progress.Report(written);
  }
  output.Finish();
  progress.Finish();
  return written;
}

}  // namespace dbe
