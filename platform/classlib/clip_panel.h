// The clip panel of the main window as a form model: the title field, the clip text memo and
// the page control whose tabs show the clip in its other formats, with the picture file the
// image tab shows. The main window fills and reads it; a view shows it and hands the user's
// typing back to the two text controls. GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/classlib/edit.h"
#include "platform/classlib/html_preview.h"
#include "platform/classlib/image_en_view.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/rich_edit.h"
#include "platform/classlib/rich_memo.h"
#include "platform/classlib/rich_view.h"
#include "platform/classlib/view.h"

namespace classlib {

class TClipPanel {
 public:
  // Until a clip is first loaded the memo is empty and takes no edit: there is nothing to show,
  // and nothing of the user's to store.
  TClipPanel() {
    MemoRichEdit.SetEnabled(false);
    TitleEdit.SetEnabled(false);
  }
  TClipPanel(const TClipPanel&) = delete;
  TClipPanel& operator=(const TClipPanel&) = delete;

  TEdit TitleEdit{"TitleEdit", ""};
  // The clip text whole, CR LF line ends kept: plain text with the search marks laid over it.
  TRichMemo MemoRichEdit{"MemoRichEdit"};
  TPageControl PageControlClipView{"PageControlClipView"};
  // Tabs at the bottom, in this order.
  TTabSheet TabSheetMemo{"TabSheetMemo", "Clip Text", PageControlClipView};
  TTabSheet TabSheetImage{"TabSheetImage", "Clip Image", PageControlClipView};
  TTabSheet TabSheetUnicode{"TabSheetUnicode", "Unicode Text", PageControlClipView};
  TTabSheet TabSheetRichText{"TabSheetRichText", "Rich Text", PageControlClipView};
  TTabSheet TabSheetHtmlSource{"TabSheetHtmlSource", "HTML Source", PageControlClipView};
  TTabSheet TabSheetHtmlPreview{"TabSheetHtmlPreview", "HTML Preview", PageControlClipView};
  TTabSheet TabSheetBlobInfo{"TabSheetBlobInfo", "Blob Info", PageControlClipView};
  TTabSheet TabSheetDetails{"TabSheetDetails", "DB Details", PageControlClipView};
  // The format sheets' controls, filled from the clip's blob when their sheet is shown.
  TRichEdit MemoClipboardBlobInfo{"MemoClipboardBlobInfo"};
  TRichView RichViewClip{"RichViewClip"};
  TRichEdit RichEditHtmlSource{"RichEditHtmlSource"};
  THtmlPreview EmbeddedWBHtmlPreview{"EmbeddedWBHtmlPreview"};
  TRichEdit RichEditUnicode{"RichEditUnicode"};
  // The database fields of the current clip, read-only: the field's name, then its value.
  TListView ListViewDbDetails{"ListViewDbDetails", {{"Field", 0}, {"Value", 0}}};
  // The picture file the image tab shows (empty for none) and the view that draws it.
  std::string ImageFile;
  TImageEnView ImageEnView{"ImageEnView"};
  // The toolbars above the image sheet and the memo, which the main window owns; null for none.
  TMenuItem* ImageToolbar = nullptr;
  TMenuItem* MemoToolbar = nullptr;
  // The highlight box on the panel's toolbar, which the main window owns; null for none.
  TEdit* HighlightBox = nullptr;
  // The button after it that empties it; null for none.
  TMenuItem* HighlightClearItem = nullptr;

  void SetView(std::unique_ptr<TView> view) { view_ = std::move(view); }
  // Tells the view to show the panel anew.
  void Changed() {
    if (view_) view_->Refresh();
  }

 private:
  std::unique_ptr<TView> view_;
};

}  // namespace classlib
