// The index file's header checks and repair over its in-memory header and definitions.
#include "dbengine/core/format/index_file.h"

#include <span>
#include <vector>

namespace dbe {

namespace {

std::span<const TFieldDescriptor> FieldsOf(const std::vector<TFieldDescriptor>* fields) {
  if (fields == nullptr) return {};
  return *fields;
}

}  // namespace

bool TIndexFile::VerifyHeader(TDataCursor*) { return VerifyHeader(FieldsOf(FieldDefinitions)); }

bool TIndexFile::RepairHeader(TDataCursor*) {
  return RepairHeader(FieldsOf(FieldDefinitions), true, THeaderLog());
}

bool TIndexFile::VerifyHeader(std::span<const TFieldDescriptor> fields) {
  const TErrorCode fault = VerifyIndexHeader(header_, descriptors_, fields, PageSize);
  if (fault != LEDRA_NONE) Raise(fault);
  return true;
}

bool TIndexFile::RepairHeader(std::span<const TFieldDescriptor> fields, bool verify_only,
                              const THeaderLog& log) {
  ++definitions_version_;
  const bool sound =
      RepairIndexDefinitions(header_, descriptors_, fields, PageSize, verify_only, log).Sound;
  if (verify_only) return sound;
  // The pages of a list whose head cannot be trusted are lost to reuse, not taken while live.
  if (header_.NextPage >= 1 && !IsSoundFreePageHead(header_)) header_.FirstFreePage = 0;
  // From the highest entry down, so that the entries still to delete keep their places.
  for (std::int32_t i = header_.IndexCount; i >= kPrimaryIndexEntry; --i) {
    if (descriptors_[i].RemoveMark) DeleteIndex(i, true);
  }
  // A primary index over the RecordID and more fields counts as the default one, which
  // DeleteIndex keeps: it becomes the default one here.
  if (descriptors_[kPrimaryIndexEntry].RemoveMark) {
    descriptors_[kPrimaryIndexEntry] = DefaultPrimaryIndexDescriptor();
    header_.RootPages[kPrimaryIndexEntry] = 0;
  }
  header_.Common.Format = kTableFileFormat;
  Changed();
  definitions_changed_ = true;
  return sound;
}

}  // namespace dbe
