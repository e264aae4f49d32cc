// The parts of a chunk inspector tool window (the blob interrogator) that its view lays out:
// the source buttons and their explanation, the chunk list, the pages with their decoded
// views, the information memo and the menus. The form owns every part; the pointers stay
// valid while it lives.
#pragma once

#include <vector>

#include "platform/classlib/button.h"
#include "platform/classlib/hex_editor.h"
#include "platform/classlib/image_en_view.h"
#include "platform/classlib/list_view.h"
#include "platform/classlib/menu.h"
#include "platform/classlib/page_control.h"
#include "platform/classlib/rich_edit.h"
#include "platform/classlib/rich_view.h"
#include "platform/classlib/speed_button.h"

namespace classlib {

struct TChunkInspectorParts {
  std::vector<TSpeedButton*> SourceButtons;
  TLabel* Explanation = nullptr;
  TListView* Chunks = nullptr;
  TPageControl* Pages = nullptr;
  // The sheets in order and the control each one shows.
  TTabSheet* TextSheet = nullptr;
  TRichEdit* Text = nullptr;
  TTabSheet* RichTextSheet = nullptr;
  TRichView* RichText = nullptr;
  TTabSheet* ImageSheet = nullptr;
  TImageEnView* Image = nullptr;
  TLabel* ImageInfo = nullptr;
  TTabSheet* IntroSheet = nullptr;
  TRichEdit* Intro = nullptr;
  TTabSheet* HexSheet = nullptr;
  THexEditor* Hex = nullptr;
  TControl* InfoPanel = nullptr;
  TRichEdit* Info = nullptr;
  TMenu* MainMenu = nullptr;
};

}  // namespace classlib
