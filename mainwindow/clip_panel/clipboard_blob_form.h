// TClipboardBlobForm, the blob interrogator: a tool window that lists every format chunk of a
// clip blob (the live clipboard read into a blob of its own, or the blob of the clip shown in
// the main window), decodes the selected chunk as text, Unicode text, HTML source, rich text,
// image and bytes, puts one chunk alone on the clipboard and saves a chunk or the whole blob
// to a file. The main window owns it for the program's lifetime. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "capture/clip_blob_bcb.h"
#include "platform/classlib/button.h"
#include "platform/classlib/chunk_inspector_parts.h"
#include "platform/classlib/component.h"
#include "platform/classlib/form.h"
#include "platform/classlib/hex_editor.h"
#include "platform/classlib/image_en_view.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/rich_edit.h"
#include "platform/classlib/rich_view.h"
#include "platform/classlib/speed_button.h"

namespace mainwindow {

// What the interrogator asks of the main window.
class TClipboardBlobHost {
 public:
  virtual ~TClipboardBlobHost() = default;
  // The blob of the clip shown in the clip panel, restored when it went stale.
  virtual capture::KvClipBlob& GetCurrentClipBlob() = 0;
  virtual void RefreshCurrentClipBlobIfStale() = 0;
  // The clip row's text (for chunks kept there) and its external image file (empty: none).
  virtual std::string GetCurrentClipText() const = 0;
  virtual std::string GetCurrentClipImageFile() const = 0;
  virtual void Beep() = 0;
};

inline constexpr char kBlobSaveSuccessText[] = "Successfully saved blob data to file: ";
inline constexpr char kBlobSaveFailureText[] = "Error. Failed to save blob data to file: ";
inline constexpr char kChunkSaveSuccessText[] = "Successfully saved format chunk data to file: ";
inline constexpr char kChunkSaveFailureText[] = "Error. Failed to save format chunk data to file: ";

class TClipboardBlobForm : public classlib::TForm {
 public:
  // The own blob reads the given clipboard; host, registry, clipboard and image setter must
  // outlive the form.
  TClipboardBlobForm(TClipboardBlobHost& host, desktop::ClipboardFormatRegistry& registry,
                     desktop::Clipboard& clipboard, capture::ClipboardImageSetter& image_setter,
                     classlib::TViewFactory* views,
                     classlib::MessageLoop& loop = classlib::MainLoop());
  ~TClipboardBlobForm() override;

  // --- Components ------------------------------------------------------------------------
  classlib::TSpeedButton SpeedButtonMonitorClipboard{"SpeedButtonMonitorClipboard"};
  classlib::TSpeedButton SpeedButtonMonitorSelected{"SpeedButtonMonitorSelected"};
  classlib::TLabel LabelInfo{"LabelInfo"};
  classlib::TListView ListViewChunks{
      "ListViewChunks",
      {{"Format", 150}, {"ID", 45}, {"Size", 70}, {"Time", 50}, {"Hash", 75}, {"Notes", 40}}};
  classlib::TMenu PopupMenuClipFormat{"PopupMenuClipFormat", ""};
  classlib::TPageControl PageControl{"PageControl"};
  classlib::TTabSheet TabSheetPlaintext{"TabSheetPlaintext", "Plaintext/Unicode", PageControl};
  classlib::TTabSheet TabSheetRichText{"TabSheetRichText", "RichText", PageControl};
  classlib::TTabSheet TabSheetImage{"TabSheetImage", "Image View", PageControl};
  classlib::TTabSheet TabSheetIntro{"TabSheetIntro", "Welcome", PageControl};
  classlib::TTabSheet TabSheetHex{"TabSheetHex", "Hex View", PageControl};
  classlib::TRichEdit RichEdit{"RichEdit"};
  classlib::TRichView RichView{"RichView"};
  classlib::TImageEnView ImageEnView{"ImageEnView"};
  classlib::TLabel LabelFileInfo{"LabelFileInfo"};
  classlib::TRichEdit MemoIntro{"MemoIntro"};
  classlib::THexEditor HexEditor{"HexEditor"};
  classlib::TControl PanelChunkInfo{"PanelChunkInfo"};
  classlib::TRichEdit MemoInfo{"MemoInfo"};
  classlib::TMenu MainMenu{"MainMenu", ""};

  // --- Operations ------------------------------------------------------------------------
  void ShowAndRefresh();
  void RefreshClipBlob();
  void RefreshIfSourceClipboard();
  void RefreshIfSourceDatabase();
  // "clipboard" or "database".
  std::string GetSourceName() const;
  void ClearBlobDisplay();
  void loadBlobContents();
  void ShowChunk(int item_index);
  void FillBlobImage(std::size_t index, const capture::KvClipFormatChunk& chunk);
  void CopySelectedChunkToClipboard();
  void SaveBlobToFile();
  void SaveSelectedChunkToFile();
  // False when the file could not be written; the user is told either way.
  bool WriteBlobToFile(const std::string& file_name);
  bool WriteChunkToFile(const capture::KvClipFormatChunk& chunk, const std::string& file_name);

  // --- Handlers --------------------------------------------------------------------------
  void SpeedButtonMonitorClick();
  void ListViewChunksSelectItem(int item_index);
  void ItemCloseClick() { Close(); }
  void ItemSaveBlobToFileClick() { SaveBlobToFile(); }
  void ItemCopyThisFormatToClipboardClick() { CopySelectedChunkToClipboard(); }
  void MenuItemSaveChunkToFileClick() { SaveSelectedChunkToFile(); }

  capture::KvClipBlob& ShownBlob() const { return *shown_blob_; }
  bool IsDisplayCleared() const { return DisplayCleared; }
  capture::KvClipBlobBcb& GetOwnBlob() { return OwnBlob; }

  const classlib::TComponents& Components() const { return components_; }
  classlib::TChunkInspectorParts* InspectorPart() override { return &parts_; }

 private:
  TClipboardBlobHost& host_;
  capture::KvClipBlobBcb OwnBlob;
  capture::KvClipBlob* shown_blob_;  // OwnBlob or the main window's current-clip blob
  bool DisplayCleared = false;
  classlib::TComponents components_;
  classlib::TChunkInspectorParts parts_;
};

// The interrogator's list row texts for one chunk: Format, ID ("%04lX"), Size, Time ("Nms"),
// Hash ("%08lX" of the chunk alone) and Notes ("*" when the blob keeps no data for it).
classlib::TListItem BlobChunkRow(const capture::KvClipBlob& blob, std::size_t index);

}  // namespace mainwindow
