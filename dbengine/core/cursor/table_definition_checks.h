// The checks a new table's definitions pass before any file is made, with the normalising they
// do on the way (trimmed names, derived widths, record offsets, completed key sizes), the index
// page size a SQL create chooses, and the comparisons that tell alter table what to rebuild.
// A refused definition comes back as the engine code with the names its message carries; the
// cursor raises it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/format/blob_file_header.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/core/format/index_descriptor.h"
#include "dbengine/core/format/index_file_header.h"

namespace dbe {

inline constexpr std::int32_t kMaxTableFields = 1024;
inline constexpr std::int32_t kMaxKeyLength = 4106;
inline constexpr std::size_t kMaxPasswordLength = 128;
// How the key length names the primary index in messages.
inline constexpr char kPrimaryIndexMessageName[] = "Primary";

struct TDefinitionFault {
  TErrorCode Code = 0;
  std::string FieldName;
  std::string IndexName;
};

// Trims and cuts names, zeroes sizes and scales the types do not use, derives physical sizes
// and, with assign_offsets, places every stored field from offset 25 on.
std::optional<TDefinitionFault> CheckFieldDefinitions(std::vector<TFieldDescriptor>& fields,
                                                      bool assign_offsets,
                                                      bool computed_allowed);

// Completes the primary index (the RecordID index when it has no fields), the secondary
// indexes' field counts and key sizes, and the text index's fixed settings.
std::optional<TDefinitionFault> CheckIndexDefinitions(std::int32_t index_page_size,
                                                      TIndexDescriptor& primary,
                                                      std::vector<TIndexDescriptor>& secondary,
                                                      TIndexDescriptor& text,
                                                      std::span<const TFieldDescriptor> fields);

// Counts the index's fields and sets its key size (RecordID suffix added unless unique); the
// fault names the index as name.
std::optional<TDefinitionFault> CompleteIndex(TIndexDescriptor& index, const std::string& name,
                                              std::int32_t page_size,
                                              std::span<const TFieldDescriptor> fields);

// 4096 when every key is at most 256 bytes, 16384 when one passes 512, else 8192.
std::int32_t ChooseIndexPageSize(std::span<const TFieldDescriptor> fields,
                                 const TIndexDescriptor& primary,
                                 std::span<const TIndexDescriptor> secondary);

bool FieldDefsDiffer(const TFieldDescriptor& old_field, const TFieldDescriptor& new_field);
// new_fields: the new definitions, field n at position n - 1. Nothing is wrong when the new
// definitions hold every field of the old index; otherwise the fault (9985) names it.
std::optional<TDefinitionFault> IndexDefsDiffer(const TIndexDescriptor& old_index,
                                                const TIndexDescriptor& new_index,
                                                std::span<const TFieldDescriptor> old_fields,
                                                std::span<const TFieldDescriptor> new_fields,
                                                bool& differ);

}  // namespace dbe
