#include "dbengine/core/files/held_marks.h"

namespace dbe {

THeldMarks::TMarkPage& THeldMarks::MakePage(std::int32_t number) {
  if (made_ >= kKeptPages) {
    for (std::unique_ptr<TMarkPage>& page : pages_) {
      if (page != nullptr && page->Set == 0) {
        page.reset();
        --made_;
      }
    }
  }
  const std::size_t at = IndexOf(number) >> kPageBits;
  if (at >= pages_.size()) pages_.resize(at + 1);
  pages_[at] = std::make_unique<TMarkPage>();
  ++made_;
  return *pages_[at];
}

}  // namespace dbe
