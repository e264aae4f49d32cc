// TEngineLocales: the engine's list of the locales that tables may carry, and the format
// settings of a locale. The engine object owns one; it is filled at start-up, emptied at
// shutdown and read without a lock in between (sort tables are built under its own lock).
// Locale 0 ("ANSI Standard") is the engine's byte order; the others are the system's locales,
// sorted by its collation.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/core/engine/data_locale.h"
#include "dbengine/core/values/locale_formats.h"

namespace dbe {

class TDataEngine;

class TEngineLocales {
 public:
  // The engine is not owned; it owns this list.
  explicit TEngineLocales(TDataEngine* engine);
  TEngineLocales(const TEngineLocales&) = delete;
  TEngineLocales& operator=(const TEngineLocales&) = delete;

  // Fills the list: "ANSI Standard" (id 0, "ANSI") first, then the operating system's locales
  // by name.
  void LoadLocales();
  void FreeLocales();

  std::int32_t Count() const { return static_cast<std::int32_t>(locales_.size()); }
  // Requires: 0 <= index < Count().
  const TDataLocale& Locale(std::int32_t index) const { return *locales_[index]; }

  // True for 0 and for every locale the operating system has installed.
  bool IsValidLocaleId(std::uint32_t locale_id) const;
  // Entry names compare ignoring letter case.
  bool IsLocaleName(std::string_view name) const;
  // The id of the first entry with the name; 0 when none has it.
  std::uint32_t LocaleIdFromName(std::string_view name) const;
  // The sort table of the first entry with the id, else that of "ANSI Standard".
  TSortTable GetLocaleSortTable(std::uint32_t locale_id);

  // The fixed formats of locale 0, and the defaults of any locale the system tells nothing about.
  TLocaleFormats GetLocaleFormats(std::uint32_t locale_id) const;

  // Copy the class library's process-wide format settings out, or install a record as them.
  // Requires: the caller holds the engine lock while the settings are switched.
  static TLocaleFormats SaveFormatSettings();
  static void RestoreFormatSettings(const TLocaleFormats& formats);

 private:
  TDataEngine* engine_;
  std::vector<std::unique_ptr<TDataLocale>> locales_;
  // Serialises the first-use build of sort tables.
  std::mutex sort_table_lock_;
  // Stands in for "ANSI Standard" while the list is empty, so a lookup never fails.
  TDataLocale unloaded_ansi_standard_;
};

}  // namespace dbe
