// The clip blob every blob of the program is: it restores external image files through the
// main window. The image setter, the clipboard and the format registry must outlive the blob.
#pragma once

#include <string>

#include "capture/clip_blob.h"
#include "capture/clipboard_image_setter.h"

namespace capture {

class KvClipBlobBcb : public KvClipBlob {
 public:
  KvClipBlobBcb(desktop::ClipboardFormatRegistry& registry, desktop::Clipboard& clipboard,
                ClipboardImageSetter& image_setter)
      : KvClipBlob(registry, clipboard), image_setter_(image_setter) {}

  // The clipboard is already open and emptied, so the setter must not empty it again.
  bool restoreExternalDataFile(std::string file_name) override {
    return image_setter_.SetClipboardImageFromFile(file_name, false);
  }

 private:
  ClipboardImageSetter& image_setter_;
};

}  // namespace capture
