// The cursor's import of delimited text: the file is read in 64 KB chunks, each tokenized
// through the import parser; an unfinished last line of a chunk moves to the start of the
// buffer and the next bytes are read behind it. Line numbers run on across chunks, so every
// error names the file's own line.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/cursor/cursor_progress.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/transfer/delimited_text_values.h"
#include "dbengine/core/transfer/import_parser.h"
#include "dbengine/core/transfer/text_file_handle.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"

namespace dbe {
namespace {

constexpr std::size_t kChunkBytes = 65536;

class TTextImport {
 public:
  TTextImport(TDataCursor& cursor, const std::string& file_name, char delimiter,
              std::span<const TFieldDescriptor> fields, const TDelimitedTextFormats& formats,
              bool with_headers)
      : cursor_(cursor),
        file_(cursor.GetSession().DataEngine(), file_name),
        formats_(formats),
        on_header_(with_headers),
        parser_(&cursor) {
    parser_.Delimiter = delimiter;
    parser_.ErrorCode = LEDRA_IMPORTERROR;
    parser_.TableName = cursor.GetTableName();
    if (cursor.Directory() != nullptr) parser_.DatabaseName = cursor.Directory()->GetPath();
    parser_.SourceName = "import data";
    // The cursor's own definitions: the caller's list only names the fields.
    if (!with_headers) {
      for (const TFieldDescriptor& field : fields) {
        columns_.emplace_back(cursor.FindField(field.Name));
      }
    }
  }

  std::int32_t Run() {
    file_size_ = file_.Size();
    TCursorProgress progress(cursor_, file_size_);
    record_.assign(static_cast<std::size_t>(cursor_.GetRecordSize()), 0);
    cursor_.InitRecord(record_);
    std::size_t kept = 0;
    std::int32_t line_no = 1;
    for (bool first = true;; first = false) {
      const std::size_t size = ReadChunk(kept);
      parser_.SetSource(std::string_view(buffer_.data(), size), line_no);
      if (first && columns_.empty() && !on_header_) parser_.Error("No fields specified");
      const std::optional<std::size_t> rest = TokenizeChunk(size);
      progress.Report(bytes_read_);
      if (!rest) break;
      kept = size - *rest;
      std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(*rest),
                buffer_.begin() + static_cast<std::ptrdiff_t>(size), buffer_.begin());
      line_no = parser_.LineNo();
    }
    progress.Finish();
    return appended_;
  }

 private:
  // Fills the buffer behind the kept bytes with up to a chunk; zeros after. The bytes in it.
  std::size_t ReadChunk(std::size_t kept) {
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(kept), buffer_.end(), '\0');
    const std::size_t read = file_.Read(
        std::span(reinterpret_cast<std::uint8_t*>(buffer_.data()) + kept, kChunkBytes - kept));
    bytes_read_ += static_cast<std::int64_t>(read);
    at_file_end_ = read == 0 || bytes_read_ >= file_size_;
    return kept + read;
  }

  // Takes the chunk's tokens; the offset of an unfinished line to keep for the next chunk, or
  // nothing at the end of the file.
  std::optional<std::size_t> TokenizeChunk(std::size_t size) {
    for (;;) {
      const int type = parser_.NextToken();
      if (type == kImportCarriageReturn) {
        if (parser_.NextToken() != kImportLineFeed) parser_.ErrorExpected('\n');
        EndLine();
        parser_.NextLine();
        if (!at_file_end_ && !HasLineEnd(parser_.ScanPos(), size)) return parser_.ScanPos();
      } else if (type == kImportEnd) {
        // A zero byte inside the file ends the text early: malformed, not the end.
        if (!at_file_end_ || parser_.ScanPos() < size) parser_.ErrorInvalid();
        EndLine();
        return std::nullopt;
      } else if (type == static_cast<unsigned char>(parser_.Delimiter)) {
        ++column_;
      } else if (type == kImportValue || type == kImportSingleQuoted ||
                 type == kImportDoubleQuoted) {
        TakeValue();
      } else {
        parser_.ErrorInvalid();  // a line feed without its carriage return
      }
    }
  }

  bool HasLineEnd(std::size_t from, std::size_t size) const {
    const std::string_view text(buffer_.data() + from, size - from);
    return text.find("\r\n") != std::string_view::npos;
  }

  void TakeValue() {
    line_has_value_ = true;
    if (on_header_) {
      if (columns_.size() <= column_) columns_.resize(column_ + 1);
      columns_[column_] = cursor_.FindField(parser_.GetTokenString());
      return;
    }
    if (column_ >= columns_.size()) parser_.Error("Invalid number of fields");
    const std::optional<TFieldDescriptor>& field = columns_[column_];
    if (!field) return;
    if (field->DataType == kDataTypeBlob) {  // BLOB and memo fields are not imported
      cursor_.PutField(field->FieldNumber, record_, std::nullopt);
      return;
    }
    const std::optional<std::vector<std::uint8_t>> value =
        ImportValueBytes(*field, parser_.GetTokenString(), formats_);
    if (!value) parser_.ErrorInvalid();
    cursor_.PutField(field->FieldNumber, record_, std::span<const std::uint8_t>(*value));
  }

  void EndLine() {
    if (on_header_) {
      if (!line_has_value_) parser_.Error("No fields specified");
      on_header_ = false;
    } else if (line_has_value_) {
      cursor_.AppendRecord(record_, false, true, false, false, false);
      ++appended_;
    }
    cursor_.InitRecord(record_);
    column_ = 0;
    line_has_value_ = false;
  }

  TDataCursor& cursor_;
  TTextFileHandle file_;
  const TDelimitedTextFormats& formats_;
  bool on_header_;
  TImportParser parser_;
  std::vector<std::optional<TFieldDescriptor>> columns_;
  std::vector<char> buffer_ = std::vector<char>(kChunkBytes + 1, '\0');
  std::vector<std::uint8_t> record_;
  std::int64_t file_size_ = 0;
  std::int64_t bytes_read_ = 0;
  bool at_file_end_ = false;
  std::size_t column_ = 0;
  bool line_has_value_ = false;
  std::int32_t appended_ = 0;
};

}  // namespace

std::int32_t TDataCursor::ImportTable(const std::string& file_name, char delimiter,
                                      std::span<const TFieldDescriptor> fields,
                                      const TDelimitedTextFormats& formats, bool with_headers,
                                      bool report_progress) {
  if (IsRemote()) {
    return RemoteTextTransfer(REQUEST_IMPORTTABLE, file_name, delimiter, fields, formats,
                              with_headers, report_progress);
  }
  std::int32_t appended = 0;
  try {
    TTextImport import(*this, file_name, delimiter, fields, formats, with_headers);
    appended = import.Run();
  } catch (...) {
    try {
      SetToBegin();
    } catch (...) {
      // The import's own error is the one to report.
    }
    throw;
  }
  SetToBegin();
  return appended;
}

}  // namespace dbe
