/*
 * Asks for a file name in two edits, base and extension, and joins them again with a dot.
 * AskForFilename refills the edits and places the dialog on each call before showing it, so one
 * form object can be used repeatedly.
 */
#include "mainwindow/paste/get_filename_form.h"

#include <initializer_list>

#include "mainwindow/form/small_dialog_placement.h"
#include "util/kv_paths.h"

namespace mainwindow {
namespace {

constexpr char kStandardPrompt[] =
    "What filename would you like to use when pasting this clip as a file?";

// The file name's extension without its dot; none for a name without one.
std::string ExtensionOf(const std::string& path) {
  // The folder part goes first, so a dot in a folder name is not taken for the extension's:
  // "a.b/notes" gives none.
  const std::string::size_type slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string::size_type dot = name.rfind('.');
  // The last dot counts, so "a.tar.gz" gives "gz"; a name that only starts with a dot, as
  // ".profile", has no extension.
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

}  // namespace

TGetFilenameForm::TGetFilenameForm(classlib::TViewFactory* views, classlib::MessageLoop& loop)
    : TForm("GetFilenameForm", views, loop) {
  SetCaption("Filename to Use?");
  SetStayOnTop(true);
  Placement = classlib::TFormPlacement{0, 0, 420, 190, classlib::wsNormal};
  Edit_Filename_base.SetCaption("Base Filename:");
  Edit_Filename_ext.SetCaption("Extension:");
  for (classlib::TComponent* part :
       std::initializer_list<classlib::TComponent*>{&LabelInfo, &Edit_Filename_base, &Edit_Filename_ext}) {
    components_.Add(*part);
  }
}

bool TGetFilenameForm::AskForFilename(const std::string& default_file_name,
                                      const std::string& prompt, bool lock_extension,
                                      std::int32_t pointer_x, std::int32_t pointer_y,
                                      const desktop::Rect& monitor) {
  default_ = default_file_name;
  PlaceBottomRightNearPointer(Placement, pointer_x, pointer_y, monitor);
  LabelInfo.SetCaption(prompt.empty() ? kStandardPrompt : prompt);
  Edit_Filename_base.SetText(Kvb_ExtractFileBaseName(default_file_name));
  Edit_Filename_ext.SetText(ExtensionOf(default_file_name));
  Edit_Filename_ext.SetEnabled(!lock_extension);
  const classlib::TModalResult result = ShowModal();
  // Joined before the result is looked at; callers must go by the returned value to tell OK from
  // Cancel. A locked extension is still part of the name.
  chosen_ = Edit_Filename_base.Text() + "." + Edit_Filename_ext.Text();
  return result == classlib::mrOk;
}

}  // namespace mainwindow
