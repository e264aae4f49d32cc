// Where a user tools list is kept: TMenuStorage, the store's four operations (the base keeps
// nothing: it reads 0 and ""), TINIMenuStorage over one section of an INI file, with every
// double quote of a value written as "&Quote;", and TREGMenuStorage, whose registry has nothing
// to hold on this platform. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/component.h"

namespace actions {

class TMenuStorage : public classlib::TComponent {
 public:
  using TComponent::TComponent;

  virtual void WriteString(const std::string& name, const std::string& value);
  virtual void WriteInteger(const std::string& name, std::int32_t value);
  // min and max apply only when both are non-zero.
  virtual std::int32_t ReadInteger(const std::string& name, std::int32_t default_value,
                                   std::int32_t min, std::int32_t max);
  virtual std::string ReadString(const std::string& name, const std::string& default_value);
};

class TINIMenuStorage : public TMenuStorage {
 public:
  using TMenuStorage::TMenuStorage;

  std::string FileName;
  std::string Section;

  // Nothing without a file name. Throws std::system_error when the file cannot be written.
  void WriteString(const std::string& name, const std::string& value) override;
  void WriteInteger(const std::string& name, std::int32_t value) override;
  std::int32_t ReadInteger(const std::string& name, std::int32_t default_value, std::int32_t min,
                           std::int32_t max) override;
  // At most 2,047 characters of the value, as a profile read through a 2,048-byte buffer.
  std::string ReadString(const std::string& name, const std::string& default_value) override;
};

// Linux has no registry: writes are dropped and reads give the default, as a registry store
// whose key cannot be opened does.
class TREGMenuStorage : public TMenuStorage {
 public:
  using TMenuStorage::TMenuStorage;

  std::uint32_t Root = 0x80000001;  // HKEY_CURRENT_USER
  std::string SubKey;

  std::string ReadString(const std::string& name, const std::string& default_value) override;
};

}  // namespace actions
