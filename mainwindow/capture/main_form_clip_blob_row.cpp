// TMainForm's clip blob in the clip row: a blob and its two describing texts written into the
// row being added, and a stored clip's blob read back, at most once per clip.
#include "mainwindow/form/main_form.h"

#include <vector>

#include "capture/clip_row_texts.h"
#include "clipstore/clip_store.h"
#include "dbengine/components/blob_stream.h"
#include "platform/classlib/exception.h"

namespace mainwindow {

// Moves clipboard formats between a blob object and the ClipBlob column. Storing writes into the
// row the caller already has open for adding, and leaves posting to the caller; a null blob, or
// one with nothing to save, only blanks ClipBlobInfo and gives false. Restoring works the other
// way, and tags the blob object with the clip's index so that a second request for the same clip
// needs no read.
bool TMainForm::storeClipbBlobInCurrentTableClip(capture::KvClipBlob* blob) {
  dbc::TLEDRATable& clips = Store()->TableClips;
  if (blob == nullptr) {
    clips.FieldByName("ClipBlobInfo").SetAsString("");
    return false;
  }
  const std::size_t size =
      blob->isOnlyExternalText() ? 0 : blob->calcSaveInternalClipboardDataAsBlobSizeInBytes();
  if (size == 0 || !blob->hasChunksToSave()) {
    clips.FieldByName("ClipBlobInfo").SetAsString("");
    return false;
  }
  // True only when the stream took the full byte count, so an empty or partly written blob counts
  // as not stored.
  bool stored = false;
  try {
    clips.FieldByName("ClipBlobInfo").SetAsString(blob->getSummary());
    clips.FieldByName("Formats").SetAsString(capture::ClipFormatTags(*blob));
    dbc::TLEDRABlobStream stream(clips.FieldByName("ClipBlob"), classlib::bmWrite);
    const std::vector<std::uint8_t> bytes = blob->saveInternalClipboardDataAsBinaryBlob();
    stored = !bytes.empty() &&
             stream.Write(bytes.data(), static_cast<std::int64_t>(bytes.size())) ==
                 static_cast<std::int64_t>(bytes.size());
  } catch (const classlib::Exception& error) {
    ShowStatusMessageError("storeClipbBlobInCurrentTableClip - " + std::string(error.what()),
                           true, false, false);
    stored = false;
  }
  return stored;
}

// A null data_set means the clip table itself; either way the table must be active and not in edit
// or insert state.
bool TMainForm::restoreClipBlobFromCurrentTableClip(capture::KvClipBlob* blob,
                                                    classlib::TDataSet* data_set,
                                                    std::int32_t clip_index) {
  if (blob == nullptr) return false;
  dbc::TLEDRATable& clips = Store()->TableClips;
  if (!clips.Active() || clips.State() == classlib::dsEdit ||
      clips.State() == classlib::dsInsert) {
    return false;
  }
  // The tag from an earlier load or from AddClipAdvanced matches, so the contents already held are
  // kept.
  if (blob->getClipIndex() == clip_index) return true;
  blob->reset();
  classlib::TDataSet& source = data_set != nullptr ? *data_set : clips;
  bool result = true;
  try {
    dbc::TLEDRABlobStream stream(source.FieldByName("ClipBlob"), classlib::bmRead);
    const std::int64_t size = stream.Size();
    // An empty column is a success: the blob stays reset and still gets the clip's index.
    if (size > 0) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
      stream.Read(bytes.data(), size);
      if (!blob->loadInternalClipboardDataFromBinaryBlob(bytes)) {
        if (!blob->getLastError().empty()) {
          ShowStatusMessageError("restoreClipBlobFromCurrentTableClip - " + blob->getLastError(),
                                 true, false, true);
        }
        result = false;
      }
    }
  } catch (const std::exception&) {
    ShowStatusMessageError("restoreClipBlobFromCurrentTableClip - " + blob->getLastError(), true,
                           false, false);
    result = false;
  }
  // After a failure the tag is -1, so the next request for this clip reads the column again.
  blob->setClipIndex(result ? clip_index : -1);
  return result;
}

}  // namespace mainwindow
