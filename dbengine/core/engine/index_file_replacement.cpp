#include "dbengine/core/engine/index_file_replacement.h"

#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_table.h"
#include "dbengine/core/format/index_file.h"

namespace dbe {
namespace {

// The folder part of a file name, with its delimiter; empty for a bare name.
std::string FolderWithDelimiter(const std::string& name) {
  const std::size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

// Hidden beside the index file, and always the same: a rebuild killed midway leaves it, and the
// next one takes it over.
std::string FreshDiskName(const std::string& own_name) {
  const std::string folder = FolderWithDelimiter(own_name);
  return folder + "." + own_name.substr(folder.size()) + ".rebuild";
}

}  // namespace

TIndexFileReplacement::TIndexFileReplacement(TDataTable& table) : table_(table) { Begin(false); }

TIndexFileReplacement::TIndexFileReplacement(TDataTable& table, TOwnFileGoes) : table_(table) {
  Begin(true);
}

void TIndexFileReplacement::Begin(bool own_file_goes) {
  TDataTable& table = table_;
  TIndexFile& index_file = table.IndexFile();
  if (table.InTransaction || table.Temporary || index_file.InMemory || !index_file.Opened) return;
  in_memory_ = table.ReadOnly;
  own_name_ = index_file.FileName;
  TDataEngine& engine = table.Engine();
  fresh_name_ = in_memory_ ? engine.GetUniqueFileName(FolderWithDelimiter(own_name_),
                                                      engine.IndexExtension, true)
                           : FreshDiskName(own_name_);
  const std::int32_t index_count = index_file.GetIndexCount();
  const std::vector<std::uint8_t> definitions = index_file.EncodeIndexDescriptors();
  index_file.Close();
  active_ = true;
  // Refused only while another open holds it, which then reads it: the rebuild goes on.
  if (own_file_goes && !in_memory_) engine.DeleteFile(own_name_, false);
  try {
    index_file.FileName = fresh_name_;
    index_file.InMemory = in_memory_;
    // A memory file serves this table alone and goes with its last close.
    index_file.Temporary = in_memory_;
    index_file.ReadOnly = false;
    index_file.CreateFile();
    index_file.TakeIndexDescriptors(index_count, definitions);
    index_file.WriteHeader(true);
    index_file.WriteIndexDescriptors(true);
    index_file.ResetBuffers();
  } catch (...) {
    PutOwnFileBack();
    throw;
  }
}

TIndexFileReplacement::~TIndexFileReplacement() {
  if (active_ && !committed_) PutOwnFileBack();
}

void TIndexFileReplacement::PutOwnFileBack() noexcept {
  active_ = false;
  TIndexFile& index_file = table_.IndexFile();
  try {
    index_file.Close();
    if (!in_memory_) table_.Engine().DeleteFile(fresh_name_, false);
  } catch (...) {
  }
  index_file.FileName = own_name_;
  index_file.InMemory = false;
  index_file.Temporary = false;
  index_file.ReadOnly = table_.ReadOnly;
  try {
    index_file.Open();
  } catch (...) {
    // The file is as it was on disk; the table's next open reports what keeps it from opening.
  }
}

void TIndexFileReplacement::Commit() {
  if (!active_ || committed_) return;
  if (in_memory_) {
    committed_ = true;
    return;
  }
  TIndexFile& index_file = table_.IndexFile();
  table_.FlushBuffers(false, false, true, false, true);
  index_file.FlushOS();
  const std::int64_t fresh_size = index_file.GetSize();
  index_file.Close();
  TDataEngine& engine = table_.Engine();
  const bool replaced = engine.ReplaceFile(fresh_name_, own_name_) == 0;
  index_file.FileName = own_name_;
  index_file.Open();
  if (!replaced) {
    // Another open holds the table's file (a user who opened the table meanwhile) and must
    // read the new keys through it: they are copied over it in place, as a rebuild always did.
    // The destructor opens the old file again when this fails.
    index_file.CopyIn(fresh_name_, false, 0, nullptr, nullptr);
    index_file.CutAt(fresh_size);
    index_file.FlushOS();
    index_file.Close();
    engine.DeleteFile(fresh_name_, false);
    index_file.Open();
  }
  committed_ = true;
}

}  // namespace dbe
