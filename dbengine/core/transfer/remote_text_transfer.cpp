// Export and import of delimited text through a remote cursor: the file is the server's, and the
// server writes or reads it with the cursor's field list and formats.
// Request, after the handle and the position: file name, delimiter (1), field count (2), each
// field (768), date format, time format, decimal separator (1), with headers (1), report
// progress (1). Reply: the number of records written or appended (4), then the position block
// and the record the cursor stands on.
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/remote_call.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/transfer/delimited_text_values.h"

namespace dbe {

std::int32_t TDataCursor::RemoteTextTransfer(TRequestCode code, const std::string& file_name,
                                             char delimiter,
                                             std::span<const TFieldDescriptor> fields,
                                             const TDelimitedTextFormats& formats,
                                             bool with_headers, bool report_progress) {
  std::int32_t count = 0;
  RemoteRequest(
      code, true,
      [&](TRemoteCall& call) {
        call.WriteString(file_name)
            .Write(delimiter)
            .Write(static_cast<std::uint16_t>(fields.size()));
        for (const TFieldDescriptor& field : fields) call.WriteData(EncodeFieldDescriptor(field));
        call.WriteString(formats.DateFormat)
            .WriteString(formats.TimeFormat)
            .Write(formats.DecimalSeparator)
            .Write(with_headers)
            .Write(report_progress);
      },
      [&](TReplyReader& reply) {
        count = reply.ReadValue<std::int32_t>();
        if (count < 0) reply.Damaged();
        ReadReplyPosition(reply);
        ReadReplyRecord(reply, {});
      });
  return count;
}

}  // namespace dbe
