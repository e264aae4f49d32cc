// TRichView, a read-only viewer of formatted text as a model: the rich document it shows,
// loaded from RTF by our own reader. GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/classlib/control.h"
#include "platform/classlib/rich_document.h"
#include "platform/classlib/rtf_reader.h"
#include "platform/classlib/view.h"

namespace classlib {

class TRichView : public TControl {
 public:
  explicit TRichView(std::string name) : TControl(std::move(name)) {}

  const TRichDocument& Document() const { return document_; }
  void Clear() {
    document_ = {};
    Format();
  }
  // Adds the rich text's paragraphs after those shown; true when it held any.
  bool LoadRtf(std::string_view rtf) {
    TRichDocument read = ReadRtf(rtf);
    for (TRichParagraph& paragraph : read.Paragraphs) document_.Paragraphs.push_back(std::move(paragraph));
    return !read.Empty();
  }
  // Lays the document out anew: the view shows it.
  void Format() {
    if (view_) view_->Refresh();
  }

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }

 private:
  TRichDocument document_;
  std::unique_ptr<TView> view_;
};

}  // namespace classlib
