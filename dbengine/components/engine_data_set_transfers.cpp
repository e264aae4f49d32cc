// TLEDRADataSet: import and export of delimited text and the engine's stream form on a cursor
// the descendant supplies (its own, or a temporary one over the same table); an open dataset
// follows the cursor afterwards.
#include <vector>

#include "dbengine/components/cursor_events.h"
#include "dbengine/components/engine_data_set.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/transfer/delimited_text_values.h"
#include "platform/classlib/stream.h"

namespace dbc {
namespace {

// Each transfer follows the same path: an open dataset is first brought to browse mode, the cursor
// does the work inside a TCursorEventScope that links its progress events to the dataset, and the
// dataset then puts its cursor position right. Import and load, which can change rows, also resync
// the row buffers, while export and save do not. Text transfers describe their columns by field
// descriptors and pass the date, time and decimal formats on to the engine.
dbe::TDelimitedTextFormats EngineFormats(const TTransferFormats& formats) {
  return {formats.DateFormat, formats.TimeFormat, formats.DecSeparator};
}

// The named fields, or every field of the cursor in order.
std::vector<dbe::TFieldDescriptor> Descriptors(const dbe::TDataCursor& cursor,
                                               const std::vector<std::string>& names) {
  std::vector<dbe::TFieldDescriptor> fields;
  // An empty list means all fields. Field numbers start at 1, so the loop includes GetFieldCount
  // itself.
  if (names.empty()) {
    for (std::int32_t number = 1; number <= cursor.GetFieldCount(); ++number) {
      fields.push_back(cursor.GetFieldDesc(number));
    }
    return fields;
  }
  for (const std::string& name : names) {
    if (cursor.FieldExists(name)) {
      fields.push_back(cursor.FindField(name));
    } else {
      // The engine names the field it does not have.
      dbe::TFieldDescriptor unknown;
      unknown.Name = name;
      // An unknown name still takes its place, so the list keeps one entry per name in the
      // caller's order.
      fields.push_back(unknown);
    }
  }
  return fields;
}

}  // namespace

void TLEDRADataSet::ImportFromFile(dbe::TDataCursor& cursor, const std::string& file_name,
                                   char delimiter, bool read_headers,
                                   const std::vector<std::string>& fields,
                                   const TTransferFormats& formats) {
  if (Active()) CheckBrowseMode();
  {
    // When the headers are to be read, the engine gets an empty list and the fields argument is
    // ignored.
    const std::vector<dbe::TFieldDescriptor> descriptors =
        read_headers ? std::vector<dbe::TFieldDescriptor>{} : Descriptors(cursor, fields);
    // The inner block ends the event scope before the dataset repositions itself below, so the
    // hooks are in place for the import alone.
    TCursorEventScope events(cursor, *this, {.Progress = &OnImportProgress});
    cursor.ImportTable(file_name, delimiter, descriptors, EngineFormats(formats), read_headers,
                       events.HasProgress());
  }
  if (Active()) {
    // The cursor may have moved during the import, so its position is declared changed before
    // UpdateCursorPos takes it back to the current record; Resync then reads the rows from there.
    CursorPosChanged();
    UpdateCursorPos();
    Resync(0);
  }
}

void TLEDRADataSet::ExportToFile(dbe::TDataCursor& cursor, const std::string& file_name,
                                 char delimiter, bool write_headers,
                                 const std::vector<std::string>& fields,
                                 const TTransferFormats& formats) {
  if (Active()) CheckBrowseMode();
  {
    std::vector<dbe::TFieldDescriptor> descriptors;
    if (fields.empty()) {
      descriptors = Descriptors(cursor, {});
    } else {
      // Names go straight to FindField, without the placeholder that an import makes for a field
      // the cursor lacks.
      for (const std::string& name : fields) descriptors.push_back(cursor.FindField(name));
    }
    TCursorEventScope events(cursor, *this, {.Progress = &OnExportProgress});
    cursor.ExportTable(file_name, delimiter, descriptors, EngineFormats(formats), write_headers,
                       events.HasProgress());
  }
  if (Active()) {
    CursorPosChanged();
    UpdateCursorPos();
  }
}

void TLEDRADataSet::LoadFromStreamInto(dbe::TDataCursor& cursor, classlib::TStream& stream) {
  if (Active()) CheckBrowseMode();
  // The whole stream is loaded from its start, wherever the caller had left the position. An empty
  // stream skips the read and passes an empty block.
  stream.SetPosition(0);
  std::vector<std::uint8_t> block(static_cast<std::size_t>(stream.Size()));
  if (!block.empty()) stream.ReadBuffer(block.data(), static_cast<std::int64_t>(block.size()));
  {
    TCursorEventScope events(cursor, *this, {.Progress = &OnLoadFromStreamProgress});
    cursor.LoadFromStream(block, 0, events.HasProgress(), false);
  }
  if (Active()) {
    CursorPosChanged();
    UpdateCursorPos();
    Resync(0);
  }
}

void TLEDRADataSet::SaveToStreamFrom(dbe::TDataCursor& cursor, classlib::TStream& stream) {
  if (Active()) CheckBrowseMode();
  std::vector<std::uint8_t> block;
  {
    TCursorEventScope events(cursor, *this, {.Progress = &OnSaveToStreamProgress});
    // The block is complete before the stream is touched, so an error while saving leaves the
    // stream's old contents intact.
    block = cursor.SaveToStream(0, events.HasProgress());
  }
  // Cutting the stream first removes any old tail: 200 new bytes written over 500 would otherwise
  // leave 300 stale ones behind.
  stream.SetSize(0);
  stream.SetPosition(0);
  if (!block.empty()) stream.WriteBuffer(block.data(), static_cast<std::int64_t>(block.size()));
  if (Active()) {
    CursorPosChanged();
    UpdateCursorPos();
  }
}

}  // namespace dbc
