/*
 * Pairs stored field definitions with known ones and builds a fresh definition list from the
 * pairing. One greedy matcher serves both the report of unmatched known fields and the rebuild,
 * and hands back which known fields are taken. The rebuild copies known definitions into the
 * stored order, fills the gaps with the leftovers, then renumbers them and recomputes sizes and
 * offsets. The variant given a record size runs the same layout and discards a result of another
 * size.
 */
#include "dbengine/core/format/known_field_definitions.h"

#include "dbengine/core/base/engine_strings.h"
#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/format/record_prefix.h"

namespace dbe {
namespace {

// Per stored place, the known field it matches; known.size() for none.
std::vector<std::size_t> MatchPlaces(std::span<const TFieldDescriptor> stored,
                                     std::span<const TFieldDescriptor> known,
                                     std::vector<bool>& known_used) {
  // The first stored place that matches a known field takes it, so a second stored copy stays
  // unmatched unless known holds a duplicate too.
  known_used.assign(known.size(), false);
  std::vector<std::size_t> places(stored.size(), known.size());
  for (std::size_t place = 0; place < stored.size(); ++place) {
    for (std::size_t k = 0; k < known.size(); ++k) {
      if (!known_used[k] && IsSameField(stored[place], known[k])) {
        known_used[k] = true;
        places[place] = k;
        break;
      }
    }
  }
  return places;
}

}  // namespace

bool IsSameField(const TFieldDescriptor& stored, const TFieldDescriptor& known) {
  return CompareIgnoreCase(TrimBlanks(stored.Name), TrimBlanks(known.Name)) == 0 &&
         stored.DataType == known.DataType && stored.SubType == known.SubType &&
         stored.Size == known.Size;
}

std::vector<std::string> UnmatchedFields(std::span<const TFieldDescriptor> stored,
                                         std::span<const TFieldDescriptor> known) {
  std::vector<bool> known_used;
  MatchPlaces(stored, known, known_used);
  std::vector<std::string> unmatched;
  for (std::size_t k = 0; k < known.size(); ++k) {
    if (!known_used[k]) unmatched.push_back(known[k].Name);
  }
  return unmatched;
}

std::optional<std::vector<TFieldDescriptor>> RebuildFromKnownFields(
    std::span<const TFieldDescriptor> stored, std::span<const TFieldDescriptor> known,
    std::int32_t record_size) {
  std::optional<std::vector<TFieldDescriptor>> rebuilt = LayOutFromKnownFields(stored, known);
  if (!rebuilt || RecordSizeOf(*rebuilt) != record_size) return std::nullopt;
  return rebuilt;
}

std::optional<std::vector<TFieldDescriptor>> LayOutFromKnownFields(
    std::span<const TFieldDescriptor> stored, std::span<const TFieldDescriptor> known) {
  if (stored.size() != known.size()) return std::nullopt;
  std::vector<bool> known_used;
  const std::vector<std::size_t> places = MatchPlaces(stored, known, known_used);
  std::vector<TFieldDescriptor> rebuilt;
  // Equal counts and one-to-one matching leave as many unused known fields as unmatched places, so
  // the search below cannot run past the end. With known A, B, C and stored A, a damaged one, C,
  // the middle place receives B.
  std::size_t next_unused = 0;
  for (std::size_t place = 0; place < stored.size(); ++place) {
    // A definition damaged past its name, type and size (a value text, a flag) is taken from
    // the known one as well.
    if (places[place] != known.size()) {
      rebuilt.push_back(known[places[place]]);
      continue;
    }
    while (known_used[next_unused]) ++next_unused;
    known_used[next_unused] = true;
    rebuilt.push_back(known[next_unused]);
  }
  // Offsets as a new table lays them out: after the record prefix, each field's NULL byte and
  // its value.
  std::int32_t offset = 25;
  for (std::size_t place = 0; place < rebuilt.size(); ++place) {
    TFieldDescriptor& field = rebuilt[place];
    ClearRunTimeFields(field);
    // Must come before the offset advances: a first field of physical size 4 lies at 25, the next
    // at 30.
    ComputePhysicalSize(field);
    field.FieldNumber = static_cast<std::uint16_t>(place + 1);
    field.Computed = false;
    field.Offset = static_cast<std::uint16_t>(offset);
    offset += field.PhysicalSize + 1;
  }
  return rebuilt;
}

}  // namespace dbe
