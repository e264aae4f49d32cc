// TMainForm's image description: the texts a picture file carries about where it came from,
// set on an image view's parameters before the view's picture is saved.
#include "mainwindow/form/main_form.h"

#include <algorithm>

namespace mainwindow {
namespace {

constexpr char kDescriptionKey[] = "Description";

}  // namespace

void TMainForm::ClearImageDescription(classlib::TImageEnView& view) {
  view.IOParams = classlib::TImageIOParams{};
}

void TMainForm::SetImageDescription(classlib::TImageEnView& view, const std::string& text) {
  classlib::TImageIOParams& params = view.IOParams;
  params.Comment = text;
  params.CommentLines = {text};
  auto& entries = params.TextEntries;
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [](const auto& entry) { return entry.first == kDescriptionKey; });
  if (found == entries.end()) {
    entries.emplace_back(kDescriptionKey, text);
  } else {
    found->second = text;
  }
}

}  // namespace mainwindow
