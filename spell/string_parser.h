// A control parser over a string variable of the caller, edited in place: replacements change
// the caller's string. X counts characters from 1 and never drops below 1; Y is always 0.
#pragma once

#include <string>

#include "control_parser.h"

namespace spell {

class TStringParser : public TControlParser {
 public:
  // Binds the string; the end limit is off and X is 1. The string must outlive the parser's use.
  void Initialize(std::string& source);

  char GetChar() override;
  std::string GetLineText() override;
  bool MoveNext() override;
  bool MovePrevious() override;
  void SetPosition(int x, int y, std::uint8_t kind) override;
  void GetPosition(int& x, int& y) override;
  void SelectWord(int length) override;
  void ReplaceWord(const std::string& text) override;
  void IgnoreWord() override;
  void CenterSelection() override {}
  void GetCursorPosition(int& x, int& y) override;
  void GetSelection(int& start_x, int& start_y, int& end_x, int& end_y) override;
  TParserRect GetControlScreenRect() override { return {}; }
  TParserRect GetSelectionScreenRect() override { return {}; }
  void UndoLast(int, int, int) override {}

 private:
  int Length() const { return source_ ? static_cast<int>(source_->size()) : 0; }

  std::string* source_ = nullptr;
  int end_column_ = 0;
  bool end_limit_ = false;
  int x_ = 1;
  int selected_length_ = 0;
};

}  // namespace spell
