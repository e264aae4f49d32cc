// What the edit-group dialog shows and gives back: the group row's fields it edits, in the
// dialog's own forms (the order weight as a whole number, the hotkey as its 16-bit code).
#pragma once

#include <cstdint>
#include <string>

namespace clipstore {

struct GroupEditValues {
  std::string title;
  std::int32_t image_index = 0;
  std::string description;
  bool is_virtual = false;
  std::string sql_filter;   // the condition with its filter variables
  std::string custom_sort;  // an ORDER BY list
  std::int64_t order_weight = 0;
  std::int32_t hotkey = 0;
  std::int32_t group_id = 0;  // shown only

  bool operator==(const GroupEditValues&) const = default;
};

}  // namespace clipstore
