#include "platform/qt/qt_start_arguments.h"

#include <string_view>

namespace qtview {
namespace {

// Qt takes its options with one dash or two.
bool NamesPlatform(std::string_view argument) {
  return argument == "-platform" || argument == "--platform";
}

}  // namespace

QtStartArguments::QtStartArguments(int argc, const char* const* argv,
                                   const char* forced_platform) {
  bool chosen = forced_platform != nullptr && forced_platform[0] != '\0';
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
    texts_.emplace_back(argv[i]);
    // A -platform with nothing after it chooses nothing: Qt then complains and picks its own.
    if (NamesPlatform(argv[i]) && i + 1 < argc && argv[i + 1] != nullptr) chosen = true;
  }
  if (texts_.empty()) texts_.emplace_back("quillvane");
  if (!chosen) {
    texts_.insert(texts_.begin() + 1, {"-platform", "xcb"});
  }
  for (std::string& text : texts_) values_.push_back(text.data());
  values_.push_back(nullptr);
  count_ = static_cast<int>(texts_.size());
}

}  // namespace qtview
