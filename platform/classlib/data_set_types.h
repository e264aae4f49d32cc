// The dataset framework's enumerations and small types: dataset states, data events, error
// actions, record fetch modes, bookmarks and the option sets of locating and filtering.
#pragma once

#include <cstdint>
#include <vector>

namespace classlib {

class TField;

enum TDataSetState : std::uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening,
};

// What a dataset tells its data sources and their links.
enum TDataEvent : std::uint8_t {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange,
};

// The extra of a data event: the field of deFieldChange, deRecordChange and deFocusControl
// (none for the whole record), the distance of deDataSetScroll.
struct TDataEventInfo {
  TField* field = nullptr;
  int distance = 0;
};

// What an error handler of Post, Edit or Delete decides: raise the error, end silently, or try
// the operation again.
enum TDataAction : std::uint8_t { daFail, daAbort, daRetry };

enum TGetMode : std::uint8_t { gmCurrent, gmNext, gmPrior };
enum TGetResult : std::uint8_t { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : std::uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };

// A record's position, as its dataset defines it; empty for none.
using TBookmark = std::vector<std::uint8_t>;

// Sets of options, as bit masks.
enum TLocateOption : std::uint8_t { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = std::uint8_t;
enum TFilterOption : std::uint8_t { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = std::uint8_t;
enum TResyncMode : std::uint8_t { rmExact = 1, rmCenter = 2 };
using TResyncModes = std::uint8_t;

enum TBlobStreamMode : std::uint8_t { bmRead, bmWrite, bmReadWrite };

enum TFieldKind : std::uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

}  // namespace classlib
