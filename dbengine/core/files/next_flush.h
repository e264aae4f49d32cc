// What a flush is told of the file's future: whether another flush may follow while what it
// learns of the file's bytes still stands. The images a flush keeps of what it writes
// (TWrittenImages) serve only a later flush's undo, so a flush that none can follow (the file
// closes right after it) keeps none, and its pages need no room of their own.
#pragma once

namespace dbe {

enum class TNextFlush { kMayFollow, kNone };

}  // namespace dbe
