// TLEDRATable: the transfers run on the open table's cursor, or on a temporary one over the
// closed table for their duration.
#include "dbengine/components/table_component.h"
#include "dbengine/core/cursor/data_cursor.h"

namespace dbc {

// The format arguments are captured by reference and used while WithWorkingCursor runs, so they
// need to last only for this call. The file work itself is done by ImportFromFile, which sees just
// a cursor and does not depend on whether the table is open.
void TLEDRATable::ImportTable(const std::string& file_name, char delimiter, bool read_headers,
                              const std::vector<std::string>& fields,
                              const TTransferFormats& formats) {
  WithWorkingCursor(true, [&](dbe::TDataCursor& cursor) {
    ImportFromFile(cursor, file_name, delimiter, read_headers, fields, formats);
  });
}

void TLEDRATable::ExportTable(const std::string& file_name, char delimiter, bool write_headers,
                              const std::vector<std::string>& fields,
                              const TTransferFormats& formats) {
  WithWorkingCursor(true, [&](dbe::TDataCursor& cursor) {
    ExportToFile(cursor, file_name, delimiter, write_headers, fields, formats);
  });
}

// The stream stays the caller's: it is passed on by reference and is neither closed nor
// repositioned here.
void TLEDRATable::LoadFromStream(classlib::TStream& stream) {
  WithWorkingCursor(true, [&](dbe::TDataCursor& cursor) { LoadFromStreamInto(cursor, stream); });
}

void TLEDRATable::SaveToStream(classlib::TStream& stream) {
  WithWorkingCursor(true, [&](dbe::TDataCursor& cursor) { SaveToStreamFrom(cursor, stream); });
}

}  // namespace dbc
