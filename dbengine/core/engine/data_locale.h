// One locale of the engine's locale list: its id, names and the sort table that orders single
// characters under it. The engine's locale handling fills the entries and serialises access.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dbe {

class TDataEngine;

// Position i holds the character that sorts i-th; characters 0..31 keep their places.
using TSortTable = std::array<std::uint8_t, 256>;

class TDataLocale {
 public:
  // The engine is not owned; it owns the locale list.
  explicit TDataLocale(TDataEngine* engine) : engine_(engine) {}

  TDataEngine* DataEngine() const { return engine_; }

  std::uint32_t LocaleId() const { return locale_id_; }
  void SetLocaleId(std::uint32_t locale_id) { locale_id_ = locale_id; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Abbreviation() const { return abbreviation_; }
  void SetAbbreviation(std::string abbreviation) { abbreviation_ = std::move(abbreviation); }

  // Built on first use.
  const TSortTable& GetSortTable();
  bool SortTableBuilt() const { return sort_table_built_; }

 private:
  TDataEngine* engine_;
  std::uint32_t locale_id_ = 0;
  std::string name_;
  std::string abbreviation_;
  TSortTable sort_table_{};
  bool sort_table_built_ = false;
};

// Locale names in byte order, -1, 0 or 1.
int CompareLocaleNames(const TDataLocale& locale1, const TDataLocale& locale2);

}  // namespace dbe
