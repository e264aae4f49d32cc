// The clips a virtual group with an order or a row limit shows, read by one statement.
#include "clipstore/clip_store.h"

namespace clipstore {

std::vector<std::int32_t> ClipStore::SelectCurrentGroupClipIndexes(const std::string& condition) {
  LEDRAQueryClips.Close();
  LEDRAQueryClips.SQL().Clear();
  // The engine orders only by columns it selects, and the order names any of them.
  LEDRAQueryClips.SQL().Add("SELECT * FROM " + TableClips.TableName() +
                            (condition.empty() ? "" : " WHERE " + condition) + CurrentGroupOrderBy);
  if (CurrentGroupRowLimit > 0) {
    LEDRAQueryClips.SQL().Add("TOP " + std::to_string(CurrentGroupRowLimit));
  }
  LEDRAQueryClips.ExecSQL();
  std::vector<std::int32_t> indexes;
  try {
    if (LEDRAQueryClips.Active() && !LEDRAQueryClips.IsEmpty()) {
      LEDRAQueryClips.First();
      while (!LEDRAQueryClips.Eof()) {
        indexes.push_back(LEDRAQueryClips.FieldByName("Index").AsInteger());
        LEDRAQueryClips.Next();
      }
    }
  } catch (...) {
    LEDRAQueryClips.Close();
    throw;
  }
  LEDRAQueryClips.Close();
  return indexes;
}

}  // namespace clipstore
