// TMainForm's paste stack: a marker on a clip Index, and pops that paste the clip at the
// marker into the last active window and move the marker to its neighbour in Index order,
// passing over the clips in the recycle bin.
#include "clipstore/clip_store.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/os/code_page.h"

namespace mainwindow {

namespace {

constexpr std::int32_t kStackImageFormatNum = 1;
// Counted in Cp1252 characters, not in the string's bytes.
constexpr std::size_t kStackItemTextChars = 80;

}  // namespace

// Shortens a clip to one item of the stack message. A text of 80 characters is returned whole; one
// of 100 becomes its first 80 followed by ".. (100)". For an image the prefix counts towards the
// length.
std::string TMainForm::MakeStackItemText(const std::string& text, const std::string& title,
                                         std::int32_t clipFormatNum) {
  const std::string item = clipFormatNum == kStackImageFormatNum ? "CLIP IMAGE: " + title : text;
  const std::size_t chars = os::Cp1252Length(item);
  if (chars <= kStackItemTextChars) return item;
  return std::string(os::Cp1252Head(item, kStackItemTextChars)) + ".. (" + std::to_string(chars) +
         ")";
}

// Item 0 pops towards higher Index values; any other index pops towards lower ones.
int TMainForm::GetStackPopDirection() {
  return options_->ComboBoxStackPopDirection.ItemIndex() == 0 ? 1 : -1;
}

void TMainForm::SetStackMarkerAtCurrentClip(bool fromNext) {
  dbc::TLEDRATable& clips = Store()->TableClips;
  // The next clip has no row yet, so its Index is foretold from the last one given out: after 41
  // the marker is 42.
  const std::int32_t index = fromNext ? clips.GetLastAutoIncValue() + 1
                                      : clips.FieldByName("Index").AsInteger();
  SetStackMarker(index, fromNext);
}

void TMainForm::SetStackMarker(std::int32_t index, bool fromNext) {
  StackMarker = index;
  ShowStatusMessage(fromNext
                        ? "Stack marker has been set; next stack paste will start from next clip."
                        : "Stack marker has been set; next stack paste will start from this clip.");
  UpdateNextStackItemText(index);
  if (options_->CheckBoxPlaySoundOnMiscOperations.Checked()) PlayUtilitySound();
}

void TMainForm::ClearStackMarker() {
  StackMarker = -1;
  ShowStatusMessage("Stack marker has been cleared.");
  if (options_->CheckBoxPlaySoundOnMiscOperations.Checked()) PlayUtilitySound();
}

// An empty filter stands for no marker. Marker 12 gives "(Index>=12)" with the recycle bin's clips
// excluded.
std::string TMainForm::GetStackFilter() {
  if (StackMarker == -1) return {};
  clipstore::ClipStore& store = *Store();
  return "(Index>=" + std::to_string(StackMarker) + ") AND NOT (" + store.RecycleBinCondition() +
         ")";
}

// Returns the clip to paste and moves the marker on, or returns -1 when the stack is empty. With
// clips 5, 6 and 8, 6 in the recycle bin and marker 5, an ascending pop returns 5 and sets the
// marker to 8; the next returns 8 and clears it.
std::int32_t TMainForm::TakeNextStackClip() {
  StackNextItemText.clear();
  if (StackMarker == -1) return -1;
  clipstore::ClipStore& store = *Store();
  const bool ascending = GetStackPopDirection() == 1;
  // The comparison includes the marker but does not need its row to exist: if that clip was
  // deleted or recycled, the pop takes the nearest one in the chosen direction.
  const std::string condition = std::string(ascending ? "(Index>=" : "(Index<=") +
                                std::to_string(StackMarker) + ") AND NOT (" +
                                store.RecycleBinCondition() + ")";
  PostTableClips();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  // Two rows are enough: the first is the clip to paste, the second the new marker and the text
  // for the message.
  query.SQL().SetText("select Index,ClipText,Title,ClipFormatNum from " +
                      store.TableClips.TableName() + " where " + condition +
                      (ascending ? " ORDER BY INDEX ASC TOP 2" : " ORDER BY INDEX DESC TOP 2"));
  query.ExecSQL();
  if (!query.Active() || query.IsEmpty()) {
    query.Close();
    StackMarker = -1;
    return -1;
  }
  query.First();
  const std::int32_t result = query.FieldByName("Index").AsInteger();
  query.Next();
  if (!query.Eof()) {
    StackMarker = query.FieldByName("Index").AsInteger();
    StackNextItemText = MakeStackItemText(query.FieldByName("ClipText").AsString(),
                                          query.FieldByName("Title").AsString(),
                                          query.FieldByName("ClipFormatNum").AsInteger());
  } else {
    // The clip just taken was the last one, so the next pop finds no marker.
    StackMarker = -1;
  }
  query.Close();
  return result;
}

// Without a row for the index, as when the marker waits for the next clip, the text stays as it
// was; each pop rewrites it.
void TMainForm::UpdateNextStackItemText(std::int32_t index) {
  PostTableClips();
  clipstore::ClipStore& store = *Store();
  dbc::TLEDRAQuery& query = store.LEDRAQueryClipHelper;
  query.Close();
  query.SQL().SetText("select Index,ClipText,Title,ClipFormatNum from " +
                      store.TableClips.TableName() + " where Index=" + std::to_string(index));
  query.ExecSQL();
  if (query.Active() && !query.IsEmpty()) {
    query.First();
    StackNextItemText = MakeStackItemText(query.FieldByName("ClipText").AsString(),
                                          query.FieldByName("Title").AsString(),
                                          query.FieldByName("ClipFormatNum").AsInteger());
  }
  query.Close();
}

void TMainForm::StackPopAndPaste() {
  // A pop that arrives while a paste runs would move the marker past a clip it never pastes.
  if (PasteRunning) {
    platform_.Beep();
    return;
  }
  // The marker moves before the paste, and the query is closed by then, which matters because
  // PasteClipByIndex uses the same helper query.
  const std::int32_t index = TakeNextStackClip();
  if (index == -1) {
    platform_.Beep();
    StackMarker = -1;
    return;
  }
  PasteClipByIndex(index, false, false, false, "", true);
  // Reports the marker and text that TakeNextStackClip left, so it describes the clip after the
  // one just popped.
  ShowStackPopMessage();
}

void TMainForm::ShowStackPopMessage() {
  if (!options_->CheckBoxBalloonMessageOnStackPop.Checked()) return;
  if (StackMarker == -1) {
    ShowInformationMessage("", "No more items on stack.", 0);
  } else {
    ShowInformationMessage("Next item on stack:", StackNextItemText, 0);
  }
}

}  // namespace mainwindow
