/*
 * Holds one in-memory INI object and swaps it whole: a new file name or a load builds a fresh one,
 * and Save alone asks it to update the file.
 */
#include "rs_storage.h"

namespace classlib {
namespace {

constexpr auto kLayout = TIniFile::TSectionLayout::kBlankLineAfter;

std::unique_ptr<TIniFile> WithoutWriteThrough(std::unique_ptr<TIniFile> data) {
  data->SetWriteThrough(false);
  return data;
}

}  // namespace

TrsStorage::TrsStorage()
    : data_(WithoutWriteThrough(std::make_unique<TIniFile>("", kLayout, TIniFile::TStartEmpty{}))) {}

void TrsStorage::SetFileName(std::string file_name) {
  data_ = WithoutWriteThrough(std::make_unique<TIniFile>(std::move(file_name), kLayout, TIniFile::TStartEmpty{}));
}

// The new object is built, using the old one's file name, before the assignment frees the old one.
void TrsStorage::Load() { data_ = WithoutWriteThrough(std::make_unique<TIniFile>(data_->FileName(), kLayout)); }

void TrsStorage::Save() const { data_->UpdateFile(); }

}  // namespace classlib
