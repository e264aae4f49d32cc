// The desktop's table of clipboard formats registered by name. Stored clip blobs keep format
// ids, so a backend gives a name the same id in every run: standard formats keep their fixed
// numbers, and names get ids from kFirstRegisteredFormat up. Used from the GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace desktop {

inline constexpr std::uint32_t kFirstRegisteredFormat = 0xC000;
inline constexpr std::uint32_t kLastRegisteredFormat = 0xFFFF;
// A format name longer than this is cut to it when it is registered and when it is asked for.
inline constexpr std::size_t kMaxFormatNameLength = 255;

class ClipboardFormatRegistry {
 public:
  virtual ~ClipboardFormatRegistry() = default;

  // The id of a format name (Windows-1252), registering it when it is new; a name registered
  // before gives the same id. 0 when the name is empty or no id is left.
  virtual std::uint32_t RegisterFormat(const std::string& name) = 0;

  // The name a registered format was given; none for a standard or unknown id.
  virtual std::optional<std::string> RegisteredFormatName(std::uint32_t format_id) const = 0;
};

}  // namespace desktop
