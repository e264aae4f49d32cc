#include "dbengine/core/base/locale_collation.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "dbengine/core/base/system_locales.h"
#include "platform/os/code_page.h"

namespace dbe {
namespace {

// The opened collators by locale id; an id the system cannot serve keeps a null entry, so it is
// asked once.
class TCollators {
 public:
  const icu::Collator* Find(std::uint32_t locale_id) {
    const std::lock_guard<std::mutex> hold(lock_);
    auto found = collators_.find(locale_id);
    if (found == collators_.end()) found = collators_.emplace(locale_id, Open(locale_id)).first;
    return found->second.get();
  }

 private:
  static std::unique_ptr<icu::Collator> Open(std::uint32_t locale_id) {
    const std::string name = SystemLocaleName(locale_id);
    if (name.empty()) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale::createFromName(name.c_str()), status));
    if (U_FAILURE(status)) return nullptr;
    // Base letters first, then letter case; accents never decide.
    collator->setStrength(icu::Collator::PRIMARY);
    collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
    if (U_FAILURE(status)) return nullptr;
    return collator;
  }

  std::mutex lock_;
  std::map<std::uint32_t, std::unique_ptr<icu::Collator>> collators_;
};

// Shared by every engine of the process: a collator depends on nothing but its locale.
TCollators& Collators() {
  static TCollators collators;
  return collators;
}

}  // namespace

bool HasLocaleCollation(std::uint32_t locale_id) {
  return locale_id != 0 && Collators().Find(locale_id) != nullptr;
}

int CollateText(std::uint32_t locale_id, std::string_view s1, std::string_view s2) {
  const icu::Collator* collator = Collators().Find(locale_id);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order =
      collator == nullptr
          ? UCOL_EQUAL
          : collator->compareUTF8(os::Cp1252ToUtf8(s1), os::Cp1252ToUtf8(s2), status);
  if (collator == nullptr || U_FAILURE(status)) {
    const int bytes = s1.compare(s2);
    return (bytes > 0) - (bytes < 0);
  }
  return order == UCOL_EQUAL ? 0 : order == UCOL_LESS ? -1 : 1;
}

}  // namespace dbe
