// TrsPropSaver: one form's property saver. It keeps the form's placement and a list of
// properties in one section of a TrsStorage, each under its own key, in the list's order.
// A list line is either a property path, the component's name then the property
// ("CheckBoxAutoCopy.Checked"), or a user property: four comma-separated items, its name, its
// default in double quotes, its key in double quotes and the flags (EUD), whose value the
// form's handlers give and take. A path whose component the form does not have stores nothing
// and reads nothing; so does a user property the get handler does not know. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/component.h"
#include "platform/classlib/form_placement.h"
#include "platform/classlib/rs_storage.h"

namespace classlib {

// Which parts of the placement a saver keeps: a set of these bits.
enum TPlacementPart : std::uint8_t { ppPosition = 1, ppSize = 2, ppState = 4 };

class TrsPropSaver {
 public:
  // The storage and the components must outlive the saver.
  TrsPropSaver(TrsStorage& storage, std::string root_section, const TComponents& components,
               const std::vector<std::string>& properties);

  const std::string& RootSection() const { return root_section_; }
  // The keys the list names, in order (user properties by their key).
  std::vector<std::string> Keys() const;

  // Keeps these parts of the placement, which must outlive the saver.
  void SetPlacement(TFormPlacement& placement, std::uint8_t parts);

  // Gives the user property's value by name; nothing for a name the form does not know.
  std::function<std::optional<TPropertyValue>(const std::string& name)> OnGetUserProperty;
  // Takes the stored text of a user property (its default when the key is missing); the
  // handler decodes it (ini_value.h) as its own kind.
  std::function<void(const std::string& name, std::string_view stored)> OnSetUserProperty;

  // Writes the placement and every property into the storage's data (not to the file).
  void Save();
  // Reads them back from the storage's data. A missing key or a value that does not decode
  // leaves its property as it is.
  void Load();

 private:
  struct Entry {
    bool user = false;
    std::string component;  // the component's or the user property's name
    std::string path;       // the property path within the component
    std::string key;
    std::string default_value;  // user properties only
  };

  static Entry ParseEntry(const std::string& line);
  void SavePlacement();
  void LoadPlacement();

  TrsStorage& storage_;
  std::string root_section_;
  const TComponents& components_;
  std::vector<Entry> entries_;
  TFormPlacement* placement_ = nullptr;
  std::uint8_t placement_parts_ = 0;
};

}  // namespace classlib
