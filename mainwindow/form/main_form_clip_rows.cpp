// TMainForm's clip rows: adding a captured clip and moving a stored duplicate to the top.
#include "mainwindow/form/main_form.h"

#include "capture/clip_row_texts.h"

namespace mainwindow {

bool TMainForm::DoHandleDupeCheck(std::uint32_t) {
  return false;
}

void TMainForm::reselectCurrentClipIndexRow() {}

void TMainForm::AddClipAdvanced(std::string clip_text, bool, std::uint32_t, std::int32_t,
                                std::int32_t clip_format_num, std::string, std::int32_t,
                                std::string, capture::KvClipBlob* blob) {
  Trace("TMainForm::AddClipAdvanced " + std::to_string(clip_format_num) + " " +
        (blob ? capture::ClipFormatTags(*blob) : "") + " " + clip_text);
  ++ClipsAddedCount;
}

}  // namespace mainwindow
