// TrsStorage: the settings storage that the forms' property savers share. It holds its INI
// data (the file, in memory) between a Load, which reads the file anew, and a Save, which
// writes it once for all savers, replacing the old file whole. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/classlib/ini_file.h"

namespace classlib {

class TrsStorage {
 public:
  TrsStorage();

  // Points the storage at a file; the data stay empty until Load.
  void SetFileName(std::string file_name);
  const std::string& FileName() const { return data_->FileName(); }

  // Reads the file anew; a missing or unreadable file gives empty data.
  void Load();
  // Writes the data as the file's whole new contents; throws std::system_error when it cannot
  // (the old file then stays as it was).
  void Save() const;

  TIniFile& Data() { return *data_; }
  const TIniFile& Data() const { return *data_; }

 private:
  std::unique_ptr<TIniFile> data_;
};

}  // namespace classlib
