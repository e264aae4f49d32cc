// TFileDropper, the receiver of files dragged onto a control: a drop reports each name in drop
// order through OnDrop, with the position in the drop; folders are reported, scanned or
// skipped by the options (files matching a mask, one level or the whole tree, only folders,
// only the folders at the bottom of the tree). The drop site's view hands the dropped names
// over through Drop. GUI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace classlib {

class TControl;

class TFileDropper {
 public:
  // The control that accepts files; null: no drops. Must outlive the dropper.
  TControl* DropSite = nullptr;
  // Called once per name reported (sender, name).
  std::function<void(TFileDropper&, const std::string&)> OnDrop;
  bool AllowDir = true;
  bool RecurseAllSubFolders = false;
  bool RecurseOneSubFolder = false;
  bool OnlyDirs = false;
  bool OnlyLeafs = false;
  // The mask of folder scans; "*.*" when empty.
  std::string FileMaskText;
  // The position within the current drop.
  std::size_t MultiDropIndex = 0;
  std::size_t MultiDropTotal = 0;

  // Names dropped on the site (paths, '/' separated), in drop order; each cut at 255
  // characters as the drop buffer holds no more. Nothing without a drop site.
  void Drop(const std::vector<std::string>& names);

 private:
  void Add(const std::string& name);
  void AddFolder(const std::string& folder);
  void Report(const std::string& name);
};

}  // namespace classlib
