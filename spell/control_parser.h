// The cursor the spelling engine walks text through: it reads characters, moves, selects the
// word just read, replaces it and reports positions. The engine never reads text itself.
// Positions are a column X and a line Y; SetPosition kind 0 moves the cursor, kind 1 sets the
// end limit past which MoveNext fails.
#pragma once

#include <cstdint>
#include <string>

namespace spell {

// A rectangle in screen coordinates; all -1 where a parser has no screen.
struct TParserRect {
  int left = -1;
  int top = -1;
  int right = -1;
  int bottom = -1;
};

inline constexpr std::uint8_t kMovePosition = 0;
inline constexpr std::uint8_t kSetEndLimit = 1;

class TControlParser {
 public:
  virtual ~TControlParser() = default;

  // The character at the position; 0 outside the text.
  virtual char GetChar() = 0;
  virtual std::string GetLineText() = 0;
  // False at the end of the text or past the end limit.
  virtual bool MoveNext() = 0;
  // False at the start of the text.
  virtual bool MovePrevious() = 0;
  virtual void SetPosition(int x, int y, std::uint8_t kind) = 0;
  virtual void GetPosition(int& x, int& y) = 0;
  // The word of `length` characters that ends at the position becomes the selection; the
  // position moves to its first character.
  virtual void SelectWord(int length) = 0;
  virtual void ReplaceWord(const std::string& text) = 0;
  virtual void IgnoreWord() = 0;
  virtual void CenterSelection() = 0;
  virtual void GetCursorPosition(int& x, int& y) = 0;
  virtual void GetSelection(int& start_x, int& start_y, int& end_x, int& end_y) = 0;
  virtual TParserRect GetControlScreenRect() = 0;
  virtual TParserRect GetSelectionScreenRect() = 0;
  virtual void UndoLast(int first, int second, int third) = 0;
};

}  // namespace spell
