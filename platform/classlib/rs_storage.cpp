#include "rs_storage.h"

namespace classlib {
namespace {

std::unique_ptr<TIniFile> OpenData(std::string file_name) {
  auto data = std::make_unique<TIniFile>(std::move(file_name), TIniFile::TSectionLayout::kBlankLineAfter);
  data->SetWriteThrough(false);
  return data;
}

}  // namespace

TrsStorage::TrsStorage() : data_(OpenData("")) {}

void TrsStorage::SetFileName(std::string file_name) {
  data_ = OpenData(std::move(file_name));
}

void TrsStorage::Load() { data_ = OpenData(data_->FileName()); }

void TrsStorage::Save() const { data_->UpdateFile(); }

}  // namespace classlib
