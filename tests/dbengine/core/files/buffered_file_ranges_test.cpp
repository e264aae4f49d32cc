// Pre-images of byte ranges of one buffer: a range inside the one kept adds nothing, any other
// takes the whole copy, and a rollback puts every byte and flag back, whether the buffer stayed
// in the cache or was written out half-way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "buffered_file_fixture.h"
#include "dbengine/core/files/buffered_file.h"
#include "dbengine/core/files/pre_image_log.h"

namespace dbe {
namespace buffered_file_ranges_test {

// One change of the operation: what it keeps first, then the bytes [from, to) it writes.
struct Step {
  // Each kind picks a different call before the write: a range passes both ends, kFrom passes
  // kToEnd and uses its end only for the write, kBytes passes a length, and kWhole passes no
  // bounds.
  enum class Keep { kRange, kFrom, kBytes, kWhole } keep;
  std::int32_t from;
  // May lie past the buffer's end, as kSize + 8 does in one row; the keeping call gets it
  // unclipped, while the write stops at kSize.
  std::int32_t to;
};

TEST_F(BufferedFileTest, RangesKeptOfOneBufferRollBackEveryByte) {
  using K = Step::Keep;
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  const Row rows[] = {
      {"one range", {{K::kRange, 4, 8}}},
      {"two apart", {{K::kRange, 2, 4}, {K::kRange, 10, 12}}},
      {"two apart, the later first", {{K::kRange, 10, 12}, {K::kRange, 2, 4}}},
      {"overlapping", {{K::kRange, 2, 8}, {K::kRange, 6, 12}}},
      {"adjacent", {{K::kRange, 2, 6}, {K::kRange, 6, 10}}},
      {"one inside the other", {{K::kRange, 2, 12}, {K::kRange, 4, 6}}},
      {"three, the last spanning both", {{K::kRange, 3, 5}, {K::kRange, 9, 11}, {K::kRange, 1, 15}}},
      {"an empty range, then bytes about it", {{K::kRange, 5, 5}, {K::kRange, 3, 9}}},
      {"to the end, then before it", {{K::kRange, 12, kSize + 8}, {K::kRange, 0, 2}}},
      {"a range, then all from an offset", {{K::kRange, 2, 4}, {K::kFrom, 10, kSize}}},
      {"a range, then the whole buffer", {{K::kRange, 2, 4}, {K::kWhole, 0, kSize}}},
      {"kept bytes, then a range", {{K::kBytes, 0, 4}, {K::kRange, 8, 12}}},
      {"a range, then kept bytes", {{K::kRange, 8, 12}, {K::kBytes, 0, 4}}},
      {"the same bytes kept twice", {{K::kBytes, 4, 8}, {K::kBytes, 4, 8}}},
      {"kept bytes, then bytes inside them", {{K::kBytes, 2, 10}, {K::kBytes, 4, 6}}},
      {"kept bytes, then their last byte", {{K::kBytes, 2, 10}, {K::kBytes, 9, 10}}},
      {"kept bytes, then bytes past their end", {{K::kBytes, 4, 8}, {K::kBytes, 6, 10}}},
      {"kept bytes, then bytes before them", {{K::kBytes, 4, 8}, {K::kBytes, 2, 5}}},
      {"kept bytes, then bytes apart", {{K::kBytes, 0, 4}, {K::kBytes, 12, 16}}},
      {"kept bytes, bytes apart, then the first again",
       {{K::kBytes, 4, 8}, {K::kBytes, 12, 14}, {K::kBytes, 4, 8}}},
      {"kept bytes twice, then a range",
       {{K::kBytes, 4, 8}, {K::kBytes, 4, 8}, {K::kRange, 0, 2}}},
  };
  constexpr std::int32_t kNumber = 5;
  std::vector<std::uint8_t> before(kSize);
  // Neighbouring bytes differ, byte 4 holding 0x44, so bytes put back at the wrong offset fail the
  // comparison.
  for (std::int32_t i = 0; i < kSize; ++i) before[static_cast<std::size_t>(i)] = 0x40 + i;
  for (const bool written_midway : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(written_midway ? "written half-way" : "in the cache throughout");
      // An earlier change, still unwritten, that the rollback must keep.
      TBuffer* buffer = Get(kNumber);
      buffer->SetData(before.data());
      file_.ReleaseBuffer(buffer);
      ASSERT_TRUE(file_.FindCached(kNumber)->Queued);

      // Begun only after the release above has queued the buffer, so the state to come back to is
      // modified and queued, not clean.
      file_.BeginPreImages();
      ASSERT_TRUE(file_.GetBufferKeepingNothing(nullptr, 0, kNumber, false, 0, buffer));
      // Each step writes its own value. In the overlapping row, bytes 6 and 7 become 0xA0 and then
      // 0xA1, and the second range is kept when they already hold 0xA0; the rollback must still
      // give 0x46 and 0x47.
      std::uint8_t value = 0xA0;
      for (const Step& step : row.steps) {
        switch (step.keep) {
          case K::kRange: file_.KeepImageRange(*buffer, step.from, step.to); break;
          case K::kFrom: file_.KeepImageRange(*buffer, step.from, TPreImage::kToEnd); break;
          // The third argument is a count: the step from 2 to 10 keeps 8 bytes starting at 2.
          case K::kBytes: file_.KeepBytes(*buffer, step.from, step.to - step.from); break;
          case K::kWhole: file_.KeepImage(*buffer); break;
        }
        for (std::int32_t i = step.from; i < std::min(step.to, kSize); ++i) buffer->Data()[i] = value;
        // Writing through Data() does not mark the buffer, and the release queues only a modified
        // one. The empty range sets this too, though it writes no byte.
        buffer->Modified = true;
        ++value;
      }
      file_.ReleaseBuffer(buffer);
      // The flush puts the operation's bytes on disk and clears both flags, so here the rollback
      // has to set them again rather than merely leave them.
      if (written_midway) file_.FlushBuffers();
      file_.RollbackPreImages();

      const TBuffer* back = file_.FindCached(kNumber);
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(std::vector<std::uint8_t>(back->Data(), back->Data() + kSize), before);
      // Both flags stand for the earlier change, which had not been written when the operation
      // began.
      EXPECT_TRUE(back->Modified);
      EXPECT_TRUE(back->Queued);
      // Writes that earlier change out, which shows the restored buffer is really in the queue,
      // and leaves it clean for the next row.
      file_.FlushBuffers();
      const std::vector<std::uint8_t> disk = DiskBytes();
      EXPECT_EQ(std::vector<std::uint8_t>(disk.begin() + Position(kNumber),
                                          disk.begin() + Position(kNumber) + kSize),
                before);
    }
  }
}

}  // namespace buffered_file_ranges_test
}  // namespace dbe
