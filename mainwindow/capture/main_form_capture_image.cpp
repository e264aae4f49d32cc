// TMainForm's image extraction: the first image chunk of a capture becomes a PNG or BMP file
// in the external image folder, named with its size and the capture's hash, and the clip row
// names the file. A picture above the area limit is refused from its header, before decoding.
#include "mainwindow/form/main_form.h"

#include <span>

#include "capture/clip_format_chunk.h"
#include "capture/clip_image_file.h"
#include "capture/source_app_names.h"
#include "mainwindow/settings/options_form.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/os/file_replace.h"
#include "platform/os/files.h"
#include "util/kv_byte_size.h"
#include "util/kv_convert.h"
#include "util/kv_file_ops.h"
#include "util/kv_now_text.h"
#include "util/kv_text.h"
#include "util/kv_unique_filename.h"

namespace mainwindow {
namespace {

// Holds the hash's place in a new file's name. MakeTempExternalImageFileName writes it and
// FinalizeExternalImageFileName searches for it, so both must use this one constant.
constexpr char kTempMarker[] = "_TEMP_";

// The span borrows the string's storage, so the string must stay alive and unchanged while the
// span is in use.
std::span<const std::uint8_t> BytesOf(const std::string& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

// The caller ignores the result and goes by the chunk's flags and the output arguments. Success
// marks the chunk external, and a picture over the limit loses its save flag. The other failures
// leave the flags alone, so the chunk still counts as one to store.
bool TMainForm::extractImageFromBlobAndSaveToExternalFile(capture::KvClipBlob& blob,
                                                          std::int32_t& data_size,
                                                          std::int32_t& clip_format_num,
                                                          std::string& title,
                                                          std::int32_t& file_count,
                                                          std::string& file_list) {
  const capture::KvClipFormatChunk* found = blob.findImageChunk();
  if (found == nullptr || !found->shouldSaveChunk(blob)) return false;
  // The search gives a const chunk; it is looked up again by format id because its flags are
  // changed below.
  capture::KvClipFormatChunk& chunk =
      blob.getChunkAt(static_cast<std::size_t>(blob.findChunkIndex(found->getFormatId())));
  const std::uint32_t blob_hash = blob.getHash();
  try {
    const std::uint32_t format = chunk.getFormatId();
    const bool is_dib = format == desktop::kCfDib || format == desktop::kCfDibV5;
    if (chunk.getLength() == 0) return false;
    const auto bytes = BytesOf(chunk.getData());
    std::string own_extension;
    // A DIB has no extension of its own. Another format uses its short name, except that a bmp
    // name is cleared so that the PNG option decides: "bmp" becomes "png" when the option is
    // checked.
    if (!is_dib) {
      own_extension = chunk.getShortFormatName(blob);
      if (own_extension == "bmp" || own_extension == "BMP") own_extension.clear();
    }
    // Clearing the save flag makes the caller drop only this chunk, so the capture's other formats
    // can still become a clip.
    const auto too_big = [&] {
      ShowImageTooBigTipOnce();
      ++ClipEventsTooBigCount;
      chunk.setSaveFlag(false);
      return false;
    };
    const bool limit_on = options_->acCheckGroupBoxImageLimits.Checked();
    const std::int64_t limit = options_->acNumberEditMaxGraphicsDim.Value();
    // The header's size decides before any pixel is decoded.
    if (const auto header = capture::ReadClipImageSize(is_dib, bytes)) {
      if (limit_on && capture::ImageAreaAboveLimit(*header, limit)) return too_big();
    }
    // A header that could not be read does not refuse the picture, so the area is tested again on
    // the decoded size.
    const auto picture = capture::DecodeClipImage(is_dib, bytes);
    if (!picture || picture->Empty()) return false;
    const capture::ClipImageSize size{picture->Width(), picture->Height()};
    if (limit_on && capture::ImageAreaAboveLimit(size, limit)) return too_big();
    clip_format_num = 1;
    std::string extension = own_extension;
    if (extension.empty()) extension = options_->CheckBoxSaveClipImagesAsPng.Checked() ? "png" : "bmp";
    std::string description;
    if (!SourceWindow.ActiveAppNiceName.empty()) {
      description = "QVN Capture on " + Kvb_NowAsText(true, true) + " from " + SourceWindow.ActiveAppNiceName;
      if (!SourceWindow.ActiveBrowserUrl.empty()) description += "\r\nFrom " + SourceWindow.ActiveBrowserUrl;
    }
    const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
    // An 800x600 picture gets "800x600__TEMP_" after the prefix; the final name has the hash in
    // place of "_TEMP_", giving "800x600_" and the hex digits.
    const std::string temp_name = MakeTempExternalImageFileName(extension, dimensions + "_");
    // ImageEnViewTemp outlives this call, so the description of the picture before is cleared
    // before the new one is set.
    ClearImageDescription(ImageEnViewTemp);
    SetImageDescription(ImageEnViewTemp, description);
    const auto file_bytes =
        capture::ClipImageFileBytes(*picture, extension, ImageEnViewTemp.IOParams, bytes);
    // An empty encoding stops here, before anything is written to disk.
    const bool written =
        !file_bytes.empty() &&
        os::ReplaceFileContents(temp_name, {reinterpret_cast<const char*>(file_bytes.data()),
                                            file_bytes.size()});
    if (!written || !os::IsFile(temp_name)) {
      ShowStatusMessageError("Error saving external clipboard image file: " + temp_name, true,
                             false, false);
      return false;
    }
    const std::string final_name = FinalizeExternalImageFileName(temp_name, blob_hash);
    if (final_name.empty()) {
      ShowStatusMessageError(
          "Error calculating hash of external clipboard image file: " + temp_name, true, false,
          false);
      return false;
    }
    // The hash is the capture's, not the file's, so an equal capture of the same size can lead to
    // a name already in use; that file makes way for the new one.
    if (os::IsFile(final_name)) os::DeleteFile(final_name);
    os::RenameFile(temp_name, final_name);
    // The row's size is that of the encoded file on disk, not of the clipboard data.
    data_size = static_cast<std::int32_t>(KV_GetFileSize(final_name.c_str()));
    const std::string caption = dimensions + " " + Kvb_FormatByteSize(data_size, true);
    file_list = final_name + " | " + caption;
    file_count = 1;
    std::string application = capture::SourceFileNamePart(SourceWindow.ActiveAppPath);
    if (application.empty()) application = "Unknown App";
    title = "From " + application + " - " + caption;
    ++ImagesStoredCount;
    ++ImagesStoredTotal;
    ImagesStoredBytes += static_cast<std::uint32_t>(data_size);
    ImagesStoredBytesTotal += static_cast<std::uint32_t>(data_size);
    LastCaptureKind = "image";
    LastCaptureDescription = caption + " from " + application;
    // Marked last, so that no failure above leaves a chunk marked external without its file.
    chunk.markExternal();
    return true;
  } catch (const std::exception&) {
    // Catching here lets the caller go on to store the other formats; an exception passed on would
    // end the whole capture in HandleClipboardEvent.
    ShowStatusMessageError("Exception in extractImageFromBlobAndSaveToExternalFile.", false,
                           false, false);
    return false;
  }
}

std::string TMainForm::MakeTempExternalImageFileName(const std::string& extension,
                                                     const std::string& name_part) {
  const std::string files = ConfigDir + "Database/Files";
  const std::string path = KV_MakeUniqueFilename(
      ConfigDir, files, files, options_->acEditExternalFilePath.Text(), extension,
      options_->acEditExternalFilePrefix.Text() + name_part + kTempMarker, "", -1, false, true,
      true);
  // A file left at the path by an earlier failed capture goes first.
  if (os::IsFile(path)) os::DeleteFile(path);
  return path;
}

// Only works out the name; the caller renames the file.
std::string TMainForm::FinalizeExternalImageFileName(const std::string& name, std::uint32_t hash) {
  std::string final_name = name;
  KV_ReplaceAll(final_name, kTempMarker, KV_ULongToHex8(hash), false);
  return final_name;
}

void TMainForm::ShowImageTooBigTipOnce() {
  // Saved with the settings: the tip shows once per configuration.
  if (options_->CheckBox_ShowedTip_ImageTooBig.Checked()) return;
  acTrayIcon.ShowBalloon("Quillvane",
                         "The last image copied to the clipboard exceeded the\r\n currently "
                         "configured size limits and so was not\r\n saved in the QVN "
                         "database.\r\n\r\n You can change this option on the Image Capture "
                         "tab.\r\n\r\nThis message will not be displayed again.",
                         10000);
  options_->CheckBox_ShowedTip_ImageTooBig.SetChecked(true);
}

}  // namespace mainwindow
