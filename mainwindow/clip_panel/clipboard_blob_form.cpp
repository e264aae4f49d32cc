// The blob interrogator's model: its design, the reload from the chosen source, the chunk
// list, one chunk decoded onto the pages, and the copy and save commands.
#include "mainwindow/clip_panel/clipboard_blob_form.h"

#include <span>

#include "platform/classlib/image_decoders.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/desktop/message_box.h"
#include "util/kv_byte_size.h"
#include "util/kv_convert.h"
#include "util/kv_file_ops.h"
#include "util/kv_write_file.h"

namespace mainwindow {
namespace {

constexpr char kLabelInfoText[] =
    "When an application copies a piece of information to the clipboard, it has the "
    "option of placing the data on the clipboard in multiple formats simultaneously.  A word "
    "processor may place formatted rich text, HTML and plain text at once, so that every "
    "program that pastes can choose the richest format it understands.  Press \"Clipboard\" to "
    "look at what is on the clipboard now, or \"Database\" to look at the clip selected in the "
    "main window.";

constexpr char kWelcomeText[] =
    "Welcome to the multi-format clipboard blob interrogator.\r\n\r\n"
    "A clip blob holds every format a program placed on the clipboard for one clip, each as a "
    "chunk of bytes.  The list on the left has one row per chunk: the format's name and id, "
    "the size of its data, how long the clipboard took to hand it over, the chunk's own hash, "
    "and a \"*\" in the notes when the blob keeps no data for it (the data lives in the clip "
    "row or an external file, could not be read, or was empty).\r\n\r\n"
    "Select a row to see the chunk decoded as text, rich text, an image and raw bytes.  Right "
    "click a row to put that format alone on the clipboard, or to save its bytes to a file.";

// This text or the next one fills the info memo when the blob has no chunks, depending on the
// source chosen.
constexpr char kNoClipText[] =
    "Select a clip in the main program window grid to view its clipboard blob contents in this "
    "dialog.\n";
constexpr char kEmptyClipboardText[] =
    "Copy something to the clipboard from any program to view its clipboard blob contents in "
    "this dialog.\n";

// These two ids mark a bare bitmap header with pixels and no file header, so FillBlobImage sends
// their data to DecodePackedDib instead of the general image decoder.
bool IsDibFormat(const capture::KvClipFormatChunk& chunk) {
  return chunk.getFormatId() == desktop::kCfDib || chunk.getFormatId() == desktop::kCfDibV5;
}

// Text data as the edit control reads it: up to the first zero byte.
std::string TextUpToZero(const std::string& data) { return data.substr(0, data.find('\0')); }

}  // namespace

// Makes the list row of one chunk. The sub-items are positional: id in hex, size, retrieval time,
// hash, and the "*" mark.
classlib::TListItem BlobChunkRow(const capture::KvClipBlob& blob, std::size_t index) {
  const capture::KvClipFormatChunk& chunk = blob.getChunkAt(index);
  classlib::TListItem row;
  row.Caption = blob.getFormatName(chunk.getFormatId());
  row.SubItems = {KV_ULongToHex4(chunk.getFormatId()),
                  KV_FormatByteSize(static_cast<double>(chunk.getLength()), false),
                  std::to_string(chunk.getRetrievalTime()) + "ms",
                  KV_ULongToHex8(chunk.updateHash(0, false)),
                  chunk.hasNoStoredData() ? "*" : ""};
  // The chunk's number travels with the row; the copy and save commands read it back from here.
  row.Data = static_cast<std::int64_t>(index);
  return row;
}

TClipboardBlobForm::TClipboardBlobForm(TClipboardBlobHost& host,
                                       desktop::ClipboardFormatRegistry& registry,
                                       desktop::Clipboard& clipboard,
                                       capture::ClipboardImageSetter& image_setter,
                                       classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : classlib::TForm("ClipboardBlobForm", views, loop),
      host_(host),
      OwnBlob(registry, clipboard, image_setter),
      shown_blob_(&OwnBlob) {
  SetCaption("Multi-format clipboard blob data interrogator");
  SetStayOnTop(true);
  MinWidth = 640;
  MinHeight = 480;
  Placement.Width = 800;
  Placement.Height = 560;
  SpeedButtonMonitorClipboard.SetCaption("Clipboard");
  SpeedButtonMonitorSelected.SetCaption("Database");
  // GetSourceName looks at the Clipboard button alone, so it relies on the group keeping exactly
  // one of the two down.
  classlib::TSpeedButton::Group({&SpeedButtonMonitorClipboard, &SpeedButtonMonitorSelected});
  SpeedButtonMonitorClipboard.SetDown(true);
  SpeedButtonMonitorClipboard.OnClick = [this](classlib::TComponent&) { SpeedButtonMonitorClick(); };
  SpeedButtonMonitorSelected.OnClick = [this](classlib::TComponent&) { SpeedButtonMonitorClick(); };
  LabelInfo.SetCaption(kLabelInfoText);
  ListViewChunks.OnSelectItem = [this](classlib::TListView&, int index) {
    ListViewChunksSelectItem(index);
  };
  PopupMenuClipFormat.Add("ItemCopyThisFormatToClipboard",
                          "&Copy (only) this format chunk to clipboard",
                          [this] { ItemCopyThisFormatToClipboardClick(); });
  PopupMenuClipFormat.Add("MenuItemSaveChunkToFile", "Save this format chunk to a file..",
                          [this] { MenuItemSaveChunkToFileClick(); });
  classlib::TMenuItem& menu = MainMenu.Add("ItemMenu", "&Menu");
  menu.Add("ItemSaveBlobToFile", "&Save blob data to file", [this] { ItemSaveBlobToFileClick(); });
  menu.Add("ItemClose", "&Close", [this] { ItemCloseClick(); });
  MemoIntro.SetText(kWelcomeText);
  // The decoded pages stay hidden until a chunk fills them; the introduction is the first page
  // shown.
  for (classlib::TTabSheet* sheet : {&TabSheetPlaintext, &TabSheetRichText, &TabSheetImage}) {
    sheet->SetTabVisible(false);
  }
  PageControl.SetActivePage(&TabSheetIntro);
  RichEdit.SetParent(&TabSheetPlaintext);
  RichView.SetParent(&TabSheetRichText);
  ImageEnView.SetParent(&TabSheetImage);
  LabelFileInfo.SetParent(&TabSheetImage);
  MemoIntro.SetParent(&TabSheetIntro);
  HexEditor.SetParent(&TabSheetHex);
  MemoInfo.SetParent(&PanelChunkInfo);
  for (classlib::TComponent* part :
       std::initializer_list<classlib::TComponent*>{
           &SpeedButtonMonitorClipboard, &SpeedButtonMonitorSelected, &LabelInfo, &ListViewChunks,
           &PageControl, &TabSheetPlaintext, &TabSheetRichText, &TabSheetImage, &TabSheetIntro,
           &TabSheetHex, &RichEdit, &RichView, &ImageEnView, &LabelFileInfo, &MemoIntro,
           &HexEditor, &PanelChunkInfo, &MemoInfo}) {
    components_.Add(*part);
  }
  // The entries are matched to their fields by position, so a part added or moved here must have
  // the same place in the type of parts_.
  parts_ = {{&SpeedButtonMonitorClipboard, &SpeedButtonMonitorSelected},
            &LabelInfo, &ListViewChunks, &PageControl, &TabSheetPlaintext, &RichEdit,
            &TabSheetRichText, &RichView, &TabSheetImage, &ImageEnView, &LabelFileInfo,
            &TabSheetIntro, &MemoIntro, &TabSheetHex, &HexEditor, &PanelChunkInfo, &MemoInfo,
            &MainMenu};
  ListViewChunks.PopupMenu = &PopupMenuClipFormat;
}

// Clearing goes through ClearBlobDisplay so that its flag is up before the list is emptied.
TClipboardBlobForm::~TClipboardBlobForm() { ClearBlobDisplay(); }

void TClipboardBlobForm::ShowAndRefresh() {
  // The form must be shown first, because RefreshClipBlob returns at once while it is not visible.
  Show();
  RefreshClipBlob();
}

std::string TClipboardBlobForm::GetSourceName() const {
  return SpeedButtonMonitorClipboard.Down() ? "clipboard" : "database";
}

// Reads the chosen source again and rebuilds the display from it. Does nothing while the form is
// hidden or after ClearBlobDisplay has raised its flag.
void TClipboardBlobForm::RefreshClipBlob() {
  if (!Visible() || DisplayCleared) return;
  if (GetSourceName() == "clipboard") {
    shown_blob_ = &OwnBlob;
    // Every format is listed, whatever the capture's rules would refuse.
    OwnBlob.storeClipboardContents(true);
  } else {
    // The host brings its blob up to date before the reference is taken. That blob stays the
    // host's and must live as long as the form points at it.
    host_.RefreshCurrentClipBlobIfStale();
    shown_blob_ = &host_.GetCurrentClipBlob();
  }
  loadBlobContents();
}

// For changes of the clipboard: while the form shows the database clip, its display and selection
// are left alone. RefreshIfSourceDatabase is the counterpart.
void TClipboardBlobForm::RefreshIfSourceClipboard() {
  if (GetSourceName() == "clipboard") RefreshClipBlob();
}

void TClipboardBlobForm::RefreshIfSourceDatabase() {
  if (GetSourceName() == "database") RefreshClipBlob();
}

void TClipboardBlobForm::ClearBlobDisplay() {
  // Raised before the list is cleared, so a selection event or refresh set off by the clearing
  // finds the flag and returns.
  DisplayCleared = true;
  ListViewChunks.Clear();
  ImageEnView.Clear();
}

// Rebuilds the list from shown_blob_ and goes back to the introduction page; no chunk is decoded
// until a row is selected.
void TClipboardBlobForm::loadBlobContents() {
  ListViewChunks.Clear();
  const capture::KvClipBlob& blob = *shown_blob_;
  // Rows are added in chunk order, and ShowChunk takes the selected row's position as the chunk's
  // number, so the list must not be sorted or filtered without changing that.
  for (std::size_t i = 0; i < blob.getChunkCount(); ++i) ListViewChunks.Add(BlobChunkRow(blob, i));
  // Announced once after all rows are in, not for each row.
  ListViewChunks.Changed();
  std::string info;
  if (blob.getChunkCount() > 0) {
    info = "Blob stats:\n" + blob.getReport(false);
  } else {
    info = GetSourceName() == "database" ? kNoClipText : kEmptyClipboardText;
  }
  MemoInfo.SetText(info);
  MemoInfo.SetVisible(true);
  PanelChunkInfo.SetVisible(true);
  // The introduction is made visible and active before the other tabs are hidden, so the page
  // being looked at is not among those taken away.
  TabSheetIntro.SetTabVisible(true);
  PageControl.SetActivePage(&TabSheetIntro);
  for (classlib::TTabSheet* sheet : {&TabSheetPlaintext, &TabSheetRichText, &TabSheetImage, &TabSheetHex}) {
    sheet->SetTabVisible(false);
  }
  Changed();
}

void TClipboardBlobForm::ListViewChunksSelectItem(int item_index) {
  // A negative index stands for no selected row, and the other two tests keep events during
  // clearing or while hidden from decoding anything.
  if (DisplayCleared || !Visible() || item_index < 0) return;
  ShowChunk(item_index);
}

// Shows the chunk at a list position after checking it against the blob as it is now. If the list
// was made from 6 chunks and the blob now has 4, choosing position 5 beeps and reloads the list.
void TClipboardBlobForm::ShowChunk(int item_index) {
  const auto index = static_cast<std::size_t>(item_index);
  if (item_index >= 0 && index < shown_blob_->getChunkCount()) {
    FillBlobImage(index, shown_blob_->getChunkAt(index));
  } else {
    // The blob changed under the list.
    host_.Beep();
    RefreshClipBlob();
  }
}

// Decodes one chunk onto every page that suits it, so several tabs may be visible at once. The
// later a page is activated the more it counts: an image that loads wins over rich text, and rich
// text over plain text.
void TClipboardBlobForm::FillBlobImage(std::size_t index, const capture::KvClipFormatChunk& chunk) {
  const capture::KvClipBlob& blob = *shown_blob_;
  const std::string& data = blob.getChunkDataAt(index);
  // An external chunk has no data of its own in the blob, so the host supplies the current clip's
  // text and image file to show in its place.
  const std::string clip_text = host_.GetCurrentClipText();
  const std::string image_file = host_.GetCurrentClipImageFile();
  bool text_page = true;
  if (chunk.isPlainTextFormat()) {
    // Data of "abc", a zero byte and "xyz" shows as "abc"; without a zero byte, find gives npos
    // and the whole string is shown.
    RichEdit.SetText(chunk.isExternal() ? clip_text : TextUpToZero(data));
    TabSheetPlaintext.SetCaption("PLAINTEXT");
  } else if (chunk.isUnicodeTextFormat()) {
    // The data is handed over as UTF-16 with the low byte first and is not cut at a zero byte,
    // since in UTF-16 every plain Latin letter contains one.
    RichEdit.SetUnicodeText(classlib::Utf16FromLittleEndian(data));
    TabSheetPlaintext.SetCaption("UNICODE");
  } else if (chunk.isHtmlFormat(blob)) {
    RichEdit.SetText(TextUpToZero(data));
    TabSheetPlaintext.SetCaption("HTML SOURCE");
  } else {
    text_page = false;
  }
  TabSheetPlaintext.SetTabVisible(text_page);
  if (text_page) PageControl.SetActivePage(&TabSheetPlaintext);

  const bool rich_text = chunk.isRichTextFormat(blob);
  if (rich_text) {
    RichView.Clear();
    RichView.LoadRtf(data);
    // Layout comes after loading, as it works on the document just read.
    RichView.Format();
    PageControl.SetActivePage(&TabSheetRichText);
  }
  TabSheetRichText.SetTabVisible(rich_text);

  if (chunk.isImageFormat(blob)) {
    // Picture and size label are emptied before decoding, so a failed load cannot leave those of
    // the previous chunk.
    ImageEnView.Clear();
    LabelFileInfo.SetCaption("");
    bool loaded = false;
    // Three ways to a picture: the external file, a packed bitmap, or an image decoded from the
    // chunk's bytes. Each leaves loaded false when it gets none.
    if (chunk.isExternal()) {
      loaded = !image_file.empty() && ImageEnView.LoadFromFile(image_file);
    } else if (IsDibFormat(chunk)) {
      if (std::optional<TBitmap> picture = classlib::DecodePackedDib(data)) {
        ImageEnView.SetBitmap(std::move(*picture));
        loaded = true;
      }
    } else {
      // The span only refers to the chunk's bytes and does not copy them, so it must not outlive
      // data.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
      if (std::optional<TBitmap> picture = classlib::DecodeImage(std::span(bytes, data.size()))) {
        ImageEnView.SetBitmap(std::move(*picture));
        loaded = true;
      }
    }
    ImageEnView.Update();
    if (loaded) {
      const TBitmap& bitmap = ImageEnView.Bitmap();
      // A bitmap without width leaves the size label empty; one of 640 by 480 pixels is labelled
      // "640x480".
      if (bitmap.Width() > 0) {
        LabelFileInfo.SetCaption(std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()));
      }
      TabSheetImage.SetTabVisible(true);
      PageControl.SetActivePage(&TabSheetImage);
    } else {
      // When decoding fails only the image tab goes; the raw bytes can still be seen on the hex
      // page.
      TabSheetImage.SetTabVisible(false);
    }
  } else {
    // A chunk that is no image also drops the picture of the one shown before.
    ImageEnView.Clear();
    TabSheetImage.SetTabVisible(false);
  }

  // The hex page is filled for every chunk, whatever its format, so there is at least one page to
  // look at. For an external chunk it shows the bytes of the clip's text.
  HexEditor.LoadFromBytes(chunk.isExternal() ? clip_text : data);
  TabSheetHex.SetTabVisible(true);
  TabSheetIntro.SetTabVisible(false);
  // The introduction is still active only if no page above took over, and then the raw bytes are
  // shown. The hex tab has been made visible before it is activated.
  if (PageControl.ActivePage() == &TabSheetIntro) PageControl.SetActivePage(&TabSheetHex);

  std::string info = chunk.getNotes(blob);
  // Only an external bitmap with a known file gets this line, which names the file and its size on
  // disk.
  if (chunk.isExternal() && IsDibFormat(chunk) && !image_file.empty()) {
    info += "\r\nImage stored in external file: " + image_file + " (" +
            Kvb_FormatByteSize(static_cast<double>(KV_GetFileSize(image_file.c_str())), false) + ")";
  }
  MemoInfo.SetText(info);
  // Without notes the panel is hidden; loadBlobContents shows it again.
  PanelChunkInfo.SetVisible(!info.empty());
  Changed();
}

// Both source buttons come here; which one was pressed is not passed on, as the refresh reads it
// from their state.
void TClipboardBlobForm::SpeedButtonMonitorClick() { RefreshClipBlob(); }

void TClipboardBlobForm::CopySelectedChunkToClipboard() {
  const classlib::TListItem* item = ListViewChunks.Selected();
  if (item == nullptr) {
    host_.Beep();
    return;
  }
  // The chunk is found by the number in the row's Data, and that one format is restored from the
  // blob on display, which may be the form's own or the host's.
  shown_blob_->restoreSingleChunk(static_cast<std::int32_t>(item->Data));
}

void TClipboardBlobForm::SaveBlobToFile() {
  std::string file_name;
  // Nothing is written when the dialog returns false.
  if (desktop::AskSaveFileName("Save blob data to file for debugging", "data",
                               "data (*.data) | *.data", file_name)) {
    WriteBlobToFile(file_name);
  }
}

// Writes the whole blob in its binary form. The user is told of success or failure with the file
// name, and the caller gets the same outcome as the return value.
bool TClipboardBlobForm::WriteBlobToFile(const std::string& file_name) {
  const std::vector<std::uint8_t> bytes = shown_blob_->saveInternalClipboardDataAsBinaryBlob();
  const bool written = KV_WriteBufferToFile(file_name, bytes.data(), bytes.size());
  desktop::ShowMessageBox((written ? kBlobSaveSuccessText : kBlobSaveFailureText) + file_name, "",
                          desktop::MessageBoxButtons::kOk);
  return written;
}

void TClipboardBlobForm::SaveSelectedChunkToFile() {
  const classlib::TListItem* item = ListViewChunks.Selected();
  // The row may be older than the blob, so its number is checked again before the chunk is
  // fetched; a missing or outdated row only beeps.
  if (item == nullptr || item->Data < 0 ||
      static_cast<std::size_t>(item->Data) >= shown_blob_->getChunkCount()) {
    host_.Beep();
    return;
  }
  const capture::KvClipFormatChunk& chunk = shown_blob_->getChunkAt(static_cast<std::size_t>(item->Data));
  // The short format name serves both as the default extension and in the filter: format "F" with
  // short name "x" gives "F | *.x".
  const std::string extension = chunk.getShortFormatName(*shown_blob_);
  std::string file_name;
  if (desktop::AskSaveFileName("Save single format chunk data to file for debugging", extension,
                               chunk.getFormatName(*shown_blob_) + " | *." + extension, file_name)) {
    WriteChunkToFile(chunk, file_name);
  }
}

bool TClipboardBlobForm::WriteChunkToFile(const capture::KvClipFormatChunk& chunk,
                                          const std::string& file_name) {
  // The chunk's own bytes are written in full, without the cut at the first zero byte that the
  // text page makes.
  const std::string& data = chunk.getData();
  const bool written = KV_WriteBufferToFile(file_name, data.data(), data.size());
  desktop::ShowMessageBox((written ? kChunkSaveSuccessText : kChunkSaveFailureText) + file_name, "",
                          desktop::MessageBoxButtons::kOk);
  return written;
}

}  // namespace mainwindow
