// The description fields an image view's input/output parameters carry into a saved picture
// file: the formats' comment text and comment lines, and the image's key/value text entries.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace classlib {

struct TImageIOParams {
  std::string Comment;
  std::vector<std::string> CommentLines;
  std::vector<std::pair<std::string, std::string>> TextEntries;
};

}  // namespace classlib
