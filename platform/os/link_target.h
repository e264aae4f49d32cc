// Where a replacement of a file has to go when the file's name is a symbolic link: to the
// link's target, so that the user's link stays a link.
#pragma once

#include <string>

namespace os {

// The path a name finally stands for, with every symbolic link on the last level followed
// (a relative link read from the link's own folder). The result need not exist: a dangling
// link gives the file it would create. A name that is no link comes back unchanged; a loop of
// links gives the last link reached.
std::string FinalLinkTarget(const std::string& path);

}  // namespace os
