/*
 * Copies component properties, user values and a form's placement to and from one section of an
 * ini storage. The constructor parses the property lines into entries; Save and Load walk these in
 * order and look each component up by name at that moment, so a missing one is skipped. Placement
 * comes first in both directions and takes part only after SetPlacement, whose object is held by
 * pointer and must outlive its use here.
 */
#include "rs_prop_saver.h"

#include <limits>

#include "platform/classlib/ini_value.h"

namespace classlib {
namespace {

// Indexed by TWindowState when saving and cast back to it when loading, so the order must match
// the enum's values.
constexpr std::string_view kWindowStateNames[] = {"wsNormal", "wsMinimized", "wsMaximized"};
// Larger than any desktop, small enough that sums of positions and sizes stay in 32 bits.
constexpr std::int64_t kMaxCoordinate = 1'000'000;

// The comma-separated items of a user property line, each without its quotes.
std::vector<std::string> SplitUserPropertyLine(const std::string& line) {
  // Starting with one item means even an empty line yields one, which ParseEntry relies on when it
  // reads items[0].
  std::vector<std::string> items(1);
  bool quoted = false;
  for (char c : line) {
    // Quotes switch the state and are dropped, and a comma between them is text: "A,B",5 gives the
    // items A,B and 5.
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

std::optional<std::int64_t> ReadInteger(const TIniFile& data, const std::string& section,
                                        const char* key) {
  const std::optional<std::string> stored = data.ReadRawValue(section, key);
  if (!stored) return std::nullopt;
  // The zero is a sample of the wanted type and not a fallback; a value that cannot be decoded
  // comes back as nullopt.
  const auto value = DecodeIniValue(*stored, std::int64_t{0});
  if (!value) return std::nullopt;
  return std::get<std::int64_t>(*value);
}

}  // namespace

TrsPropSaver::TrsPropSaver(TrsStorage& storage, std::string root_section,
                           const TComponents& components, const std::vector<std::string>& properties)
    : storage_(storage), root_section_(std::move(root_section)), components_(components) {
  for (const std::string& line : properties) entries_.push_back(ParseEntry(line));
}

// A comma marks a user property: Volume,50 has the default 50 and is stored under Volume, while
// Volume,50,Vol is stored under Vol. Without a comma, Edit1.Font.Size splits at the first dot into
// component Edit1 and path Font.Size, and the whole line is the key.
TrsPropSaver::Entry TrsPropSaver::ParseEntry(const std::string& line) {
  Entry entry;
  if (line.find(',') != std::string::npos) {
    const std::vector<std::string> items = SplitUserPropertyLine(line);
    entry.user = true;
    entry.component = items[0];
    entry.default_value = items.size() > 1 ? items[1] : std::string();
    entry.key = items.size() > 2 && !items[2].empty() ? items[2] : items[0];
    return entry;
  }
  const std::size_t dot = line.find('.');
  entry.component = line.substr(0, dot);
  // The test for npos is needed because npos + 1 wraps to 0 and would make the whole line the
  // path.
  entry.path = dot == std::string::npos ? std::string() : line.substr(dot + 1);
  entry.key = line;
  return entry;
}

std::vector<std::string> TrsPropSaver::Keys() const {
  std::vector<std::string> keys;
  for (const Entry& entry : entries_) keys.push_back(entry.key);
  return keys;
}

void TrsPropSaver::SetPlacement(TFormPlacement& placement, std::uint8_t parts) {
  placement_ = &placement;
  placement_parts_ = parts;
}

void TrsPropSaver::Save() {
  SavePlacement();
  TIniFile& data = storage_.Data();
  for (const Entry& entry : entries_) {
    std::optional<TPropertyValue> value;
    if (entry.user) {
      if (OnGetUserProperty) value = OnGetUserProperty(entry.component);
    } else if (const TComponent* component = components_.FindComponent(entry.component)) {
      value = component->GetPropertyValue(entry.path);
    }
    // Without a handler, a component or a readable property there is no value, and this saver
    // leaves the key as it was.
    if (value) data.WriteString(root_section_, entry.key, EncodeIniValue(*value));
  }
}

void TrsPropSaver::Load() {
  LoadPlacement();
  const TIniFile& data = storage_.Data();
  for (const Entry& entry : entries_) {
    const std::optional<std::string> stored = data.ReadRawValue(root_section_, entry.key);
    if (entry.user) {
      // A user property is set at every load when a handler is present: with nothing stored it
      // gets the default from its line. A component property keeps its current value in that case.
      if (OnSetUserProperty) OnSetUserProperty(entry.component, stored ? *stored : entry.default_value);
      continue;
    }
    TComponent* component = components_.FindComponent(entry.component);
    if (!stored || component == nullptr) continue;
    // The property's current value serves as the pattern for decoding the stored text, so a
    // property that cannot be read is not set either. A text that does not decode leaves the
    // property unchanged.
    const std::optional<TPropertyValue> like = component->GetPropertyValue(entry.path);
    if (!like) continue;
    if (const std::optional<TPropertyValue> value = DecodeIniValue(*stored, *like)) {
      component->SetPropertyValue(entry.path, *value);
    }
  }
}

void TrsPropSaver::SavePlacement() {
  if (placement_ == nullptr) return;
  TIniFile& data = storage_.Data();
  const auto write = [&](const char* key, std::int64_t value) {
    data.WriteString(root_section_, key, EncodeIniValue(value));
  };
  if (placement_parts_ & ppPosition) {
    write("Left", placement_->Left);
    write("Top", placement_->Top);
  }
  if (placement_parts_ & ppSize) {
    write("Width", placement_->Width);
    write("Height", placement_->Height);
  }
  if (placement_parts_ & ppState) {
    // The state is stored by name and as an identifier value, which LoadPlacement asks for in turn
    // with an empty TIdentValue.
    data.WriteString(root_section_, "WindowState",
                     EncodeIniValue(TIdentValue{std::string(kWindowStateNames[placement_->WindowState])}));
  }
}

void TrsPropSaver::LoadPlacement() {
  if (placement_ == nullptr) return;
  const TIniFile& data = storage_.Data();
  const auto read = [&](const char* key, std::int32_t& field, std::int64_t min_value) {
    const std::optional<std::int64_t> value = ReadInteger(data, root_section_, key);
    // Each field is judged alone: one that is missing or out of range keeps its present value
    // while the others still load. The limits also make the narrowing to 32 bits lossless.
    if (value && *value >= min_value && *value <= kMaxCoordinate) field = static_cast<std::int32_t>(*value);
  };
  if (placement_parts_ & ppPosition) {
    // Positions may be negative, as on a monitor left of the primary one, whereas sizes below must
    // be at least 1.
    read("Left", placement_->Left, -kMaxCoordinate);
    read("Top", placement_->Top, -kMaxCoordinate);
  }
  if (placement_parts_ & ppSize) {
    read("Width", placement_->Width, 1);
    read("Height", placement_->Height, 1);
  }
  if (placement_parts_ & ppState) {
    const std::optional<std::string> stored = data.ReadRawValue(root_section_, "WindowState");
    const auto value = stored ? DecodeIniValue(*stored, TIdentValue{}) : std::nullopt;
    // Testing value in the condition keeps std::get from an empty optional. A name that matches no
    // entry leaves WindowState as it was.
    for (std::size_t i = 0; value && i < std::size(kWindowStateNames); ++i) {
      if (IsProperty(std::get<TIdentValue>(*value).name, kWindowStateNames[i])) {
        placement_->WindowState = static_cast<TWindowState>(i);
      }
    }
  }
}

}  // namespace classlib
