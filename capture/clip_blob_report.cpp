// The texts that describe a clip blob to the user: the summary kept with a clip row, the blob
// report and each chunk's report line and notes.
#include "capture/clip_blob.h"
#include "util/kv_byte_size.h"
#include "util/kv_convert.h"

namespace capture {

std::string KvClipBlob::getSummary() const {
  if (chunks_.empty()) return "empty";
  return KV_FormatByteSize(static_cast<double>(calcSaveInternalClipboardDataAsBlobSizeInBytes()),
                           false) +
         " (" + std::to_string(chunks_.size()) + " formats)";
}

std::string KvClipBlob::getReport(bool verbose) const {
  std::string report;
  if (chunks_.empty()) {
    report = "No data format chunks.\n";
  } else if (chunks_.size() == 1) {
    report = "1 format chunk.\n";
  } else {
    report = std::to_string(chunks_.size()) + " format chunks.\n";
  }
  if (verbose) {
    for (const KvClipFormatChunk& chunk : chunks_) report += '\n' + chunk.describe(*this);
    report += "\n-----\n\n";
  }
  report += "Extended (non-redundant) data save size: " +
            KV_FormatByteSize(
                static_cast<double>(calcSaveInternalClipboardDataAsBlobSizeInBytes()), false) +
            "\n";
  if (scan_time_ms_ != 0) {
    report += "Extended clipboard scan time: " + std::to_string(scan_time_ms_) + "ms\n";
  }
  report += "Hash: " + KV_ULongToHex8(getHash()) + "\n";
  if (!last_error_.empty()) report += "LAST ERROR: " + last_error_ + "\n";
  if (drop_all_) {
    report += "NOTE: Blob will *NOT* be saved due to special ignore format found in clipboard.\n";
  }
  return report;
}

std::string KvClipFormatChunk::describe(const KvClipBlob& blob) const {
  std::string line = blob.describeFormat(format_id_) + ": Hash " +
                     KV_ULongToHex8(updateHash(0, false)) + " | ";
  line += external_ ? " [EXTERNAL]" : KV_FormatByteSize(static_cast<double>(data_.size()), false);
  line += " (query " + std::to_string(retrieval_time_ms_) + "ms)";
  if (!shouldSaveChunk(blob)) line += " | NOSAVE";
  if (!hash_flag_) line += " | NOHASH";
  if (!error_text_.empty()) line += " | ERROR = " + error_text_;
  return line;
}

std::string KvClipFormatChunk::getNotes(const KvClipBlob& blob) const {
  std::string notes;
  if (external_) {
    notes += " * This data is stored outside the blob in the database or an external file\n";
  }
  if (!shouldSaveChunk(blob)) {
    notes += " * This data would not normally be saved to database (because it's redundant or "
             "ignored).\n";
  }
  if (!hash_flag_) {
    notes += " * This data would not normally be included in the unique hash signature.\n";
  }
  if (!error_text_.empty()) {
    notes += " * Error retrieving this data: " + error_text_ + "\n";
  } else if (data_.empty()) {
    notes += " * This format chunk is empty (data was not stored).\n";
  }
  if (data_.empty() || external_) notes += " * Hash value may not be accurate.\n";
  return notes;
}

}  // namespace capture
