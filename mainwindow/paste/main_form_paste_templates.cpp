// TMainForm's paste templates (named ones from the options' template memo, the quick template)
// filled with a clip's fields and the date, and paste as file: the clip written to (or its
// image copied into) Database/Temp and handed to the target window as a one-file drop list.
#include <utility>

#include "actions/strftime_date.h"
#include "actions/text_placeholders.h"
#include "mainwindow/form/main_form.h"
#include "mainwindow/settings/options_form.h"
#include "platform/classlib/date_time_format.h"
#include "platform/classlib/format_settings.h"
#include "util/kv_clipboard_file.h"
#include "util/kv_existence.h"
#include "util/kv_file_ops.h"
#include "util/kv_safe_filename.h"
#include "util/kv_text_file.h"

namespace mainwindow {

namespace {

// Fills %name% placeholders in template strings, and uses that same filling for a pasted file's
// name and, for text clips, its contents. ApplyPasteTemplate replaces the placeholders in a fixed
// order and leaves the clip's fields to ReplaceFieldVariable, which also tidies up after empty
// ones. PasteClipAsFile holds PasteRunning for its whole run, settles on one path, and must put
// that path on the clipboard before the paste goes to the target window. An empty path means there
// is nothing to hand over.
constexpr std::int32_t kImageFormatNum = 1;
constexpr char kDefaultTextFileName[] = "TextClip %customdate%.txt";
constexpr char kDefaultImageFileName[] = "%imagefilename%";

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// A line starting with '@' names a template and the lines up to the next such line are its body,
// so a body line cannot itself start with '@'. With duplicate names the first wins. An unknown
// name and a template without text both give an empty string.
std::string TMainForm::LookupPasteTemplate(const std::string& name) {
  std::string result;
  bool found = false;
  bool final_break = false;
  for (const std::string& line : options_->MemoPasteTemplates.Lines()) {
    if (!line.empty() && line[0] == '@') {
      if (found) break;
      found = line.substr(1) == name;
      continue;
    }
    if (!found) continue;
    if (result.empty()) {
      result = line;
    } else {
      result += "\n" + line;
    }
    // One line with text is enough to end the result in a line break: the body "a", "b" gives
    // "a\nb\n", while a body of blank lines only gets none.
    if (!line.empty()) final_break = true;
  }
  if (final_break) result += "\n";
  return result;
}

// Returns true only when a non-empty value really went into the text. For Title with the value
// Report, %Title% becomes "Report" and %Title.withprefix% becomes "Title: Report".
bool TMainForm::ReplaceFieldVariable(std::string& text, const std::string& name,
                                     const std::string& value) {
  const std::string plain = "%" + name + "%";
  const std::string prefixed = "%" + name + ".withprefix%";
  if (!value.empty()) {
    const int put_in = actions::ReplaceAllOccurrences(text, plain, value, false) +
                       actions::ReplaceAllOccurrences(text, prefixed, name + ": " + value, false);
    return put_in > 0;
  }
  // The variable alone on a line of a CR LF text goes with both its line breaks.
  actions::ReplaceAllOccurrences(text, "\r\n" + plain + "\r\n", "", false);
  actions::ReplaceAllOccurrences(text, plain, "", false);
  actions::ReplaceAllOccurrences(text, prefixed + "\r\n", "", false);
  actions::ReplaceAllOccurrences(text, prefixed, "", false);
  return false;
}

std::string TMainForm::ApplyPasteTemplate(const std::string& templateText,
                                          const std::string& clipText, std::int32_t index,
                                          const PasteClipFields& fields,
                                          bool* took_other_fields) {
  std::string text = templateText;
  // Read once, so %date%, %time% and %datetime% all describe the same moment.
  const classlib::TDateTime now = GetCurrentDateTime();
  const classlib::TFormatSettings& settings = classlib::FormatSettings();
  const std::string date = classlib::FormatDateTime(settings.ShortDateFormat, now);
  const std::string time = classlib::FormatDateTime(settings.LongTimeFormat, now);
  const std::string custom_format = options_->CustomDateEdit.Text();
  const std::pair<const char*, std::string> moments[] = {
      {"%datetime%", date + " , " + time},
      {"%date%", date},
      {"%time%", time},
      {"%customdate%", actions::GetCustomDateText(custom_format)},
      {"%Index%", std::to_string(index)},
  };
  for (const auto& [name, value] : moments) actions::ReplaceAllOccurrences(text, name, value, false);
  const std::pair<const char*, const std::string*> other_fields[] = {
      {"UserKeywords", &fields.UserKeywords}, {"Application", &fields.Application},
      {"WindowTitle", &fields.WindowTitle},   {"Title", &fields.Title},
      {"Notes", &fields.Description}};
  bool took_other = false;
  for (const auto& [name, value] : other_fields) {
    if (ReplaceFieldVariable(text, name, *value)) took_other = true;
  }
  if (took_other_fields != nullptr) *took_other_fields = took_other;
  // The result is dropped on purpose of the count above: a template that took only the excerpt
  // still reports no other fields.
  ReplaceFieldVariable(text, "ExcerptText", fields.ExcerptText);
  actions::ReplaceAllOccurrences(text, "%ExcerptText%", fields.ExcerptText, false);
  actions::ReplaceAllOccurrences(
      text, "%CreationDateTime%",
      actions::FormatDateTimeStrftime(custom_format.empty() ? "%c" : custom_format,
                                      fields.CreationDateTime),
      false);
  // The clip text goes last, so placeholders inside it stay as they are.
  actions::ReplaceAllOccurrences(text, "%clip%", clipText, false);
  actions::ReplaceAllOccurrences(text, "%ClipText%", clipText, false);
  return text;
}

bool TMainForm::PasteClipAsFile(std::int32_t index) {
  if (PasteRunning) {
    Trace("TMainForm::PasteClipAsFile refused: a paste is running");
    platform_.Beep();
    return false;
  }
  // Set only after the check above, so a refused call never clears the flag of the paste that is
  // running. The guard resets it on every return and on exceptions.
  PasteRunning = true;
  struct EndPaste {
    bool& running;
    ~EndPaste() { running = false; }
  } end_paste{PasteRunning};
  // The files of the previous paste as file have had all the time they need.
  DeletePastedTempFiles();
  PasteClipFields fields;
  if (!FetchClipInfo(PasteBlob, index, fields)) return false;
  const bool image = fields.ClipFormatNum == kImageFormatNum;
  std::string path;
  std::string name;
  if (image) {
    path = SplitFileListEntry(fields.FileList);
    // A missing picture leaves its error text on the clipboard and an empty path, which skips the
    // copy and the hand-over below and makes the result false.
    if (!KV_FileExists(path.c_str())) {
      CopySoloPlainTextToClipboard("ERROR: Missing file \"" + path + "\".");
      path.clear();
    }
    const std::string name_template = options_->Edit_DefaultPasteFileClip_Image.Text();
    name = ApplyPasteTemplate(name_template.empty() ? kDefaultImageFileName : name_template,
                              fields.ClipText, index, fields);
    // ApplyPasteTemplate does not know this placeholder, so it is filled here from the source
    // path: "/pics/cat.png" gives "cat.png".
    actions::ReplaceAllOccurrences(name, "%imagefilename%", FileNameOf(path), false);
  } else {
    const std::string name_template = options_->Edit_DefaultPasteFileClip_Text.Text();
    name = ApplyPasteTemplate(name_template.empty() ? kDefaultTextFileName : name_template,
                              fields.ClipText, index, fields);
  }
  name = Kvb_SafeFilenameKeepDots(name, false);
  if (!AskForPasteFilename(name, image)) {
    PasteBlob.clear();
    return false;
  }
  // Cleaned a second time because the name may have changed while it was being asked for.
  name = Kvb_SafeFilenameKeepDots(name, false);
  // Refusing a leading dot also rules out "." and "..", which name folders.
  if (name.empty() || name[0] == '.') {
    platform_.Beep();
    PasteBlob.clear();
    return false;
  }
  // ConfigDir must end in a slash, as nothing is put between the two parts.
  const std::string temp_folder = ConfigDir + "Database/Temp/";
  // True only for a file made here in the temp folder. The clip's own picture must never be marked
  // so, since files in pasted_temp_files_ get deleted later.
  bool temporary = false;
  if (image) {
    // A picture keeping its own name is handed over from where it lies; only a new name needs a
    // copy.
    if (!path.empty() && name != FileNameOf(path)) {
      const std::string target = temp_folder + name;
      // Removing any older file first lets the existence check below prove that this copy worked.
      // If it did not, path still names the original picture, which is pasted instead.
      KV_RemoveFile(target.c_str());
      Kvb_CopyFile(path, target, true);
      if (KV_FileExists(target.c_str())) {
        path = target;
        temporary = true;
      }
    }
  } else {
    path = temp_folder + name;
    temporary = true;
    KV_RemoveFile(path.c_str());
    std::string contents = fields.ClipText;
    std::string content_template;
    for (const std::string& line : options_->MemoPasteFileTextClipTemplate.Lines()) {
      content_template += line + "\r\n";
    }
    // A memo without lines leaves the template empty, and the clip text is written unchanged.
    if (!content_template.empty()) {
      contents = ApplyPasteTemplate(content_template, contents, index, fields);
    }
    Kvb_SaveTextFile(contents, path);
  }
  if (!path.empty()) {
    Kvb_SetClipboardFile(platform_.ClipboardAccess(), path);
    CopyClipBoardToActiveWindow("", false, false, false, {});
    if (temporary) pasted_temp_files_.Add(path);
  }
  PasteBlob.clear();
  // Tells that a file was offered on the clipboard, not that the target window took it.
  return !path.empty();
}

}  // namespace mainwindow
