// The compression hooks and the file objects that shut-down frees: both need the process's
// engine, through which failures are raised.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "dbengine/core/files/base_file.h"

namespace data_engine_hooks_test {

using Bytes = std::vector<std::uint8_t>;

class DataEngineHooksTest : public ::testing::Test {
 protected:
  dbe::TDataEngine& engine() { return instance_.DataEngine(); }

  // Turns a raised engine error into its code; 0 means that the call returned normally. Other
  // exception types are not caught and fail the test. The parameter is a plain function pointer,
  // so a lambda passed here cannot capture anything.
  dbe::TErrorCode CodeOf(void (*call)(dbe::TDataEngine&)) {
    try {
      call(engine());
    } catch (const dbe::ELEDRAEngineError& error) {
      return error.ErrorCode();
    }
    return 0;
  }

  dbe::TEngineInstance instance_;
};

// Reports the level it was given through user_data, which must point to an int that outlives the
// hook's installation.
Bytes Reversed(void* user_data, std::span<const std::uint8_t> source, std::uint8_t level) {
  *static_cast<int*>(user_data) = level;
  return Bytes(source.rbegin(), source.rend());
}
// Ignores the expected length in its last parameter, so the test can choose whether the result
// fits it.
Bytes Doubled(void*, std::span<const std::uint8_t> source, std::size_t) {
  Bytes result(source.begin(), source.end());
  result.insert(result.end(), source.begin(), source.end());
  return result;
}
Bytes Failing(void*, std::span<const std::uint8_t>, std::uint8_t) {
  throw std::runtime_error("hook failed");
}

TEST_F(DataEngineHooksTest, CompressHookReplacesZlibUntilRemoved) {
  int level = 0;
  engine().SetCompressHook(&level, &Reversed);
  EXPECT_EQ(engine().Compress(Bytes{1, 2, 3}, 6), (Bytes{3, 2, 1}));
  EXPECT_EQ(level, 6);
  engine().SetCompressHook(nullptr, nullptr);
  // With the hook gone, 100 equal bytes make the round trip through the default pair. The
  // reversing hook would have had no matching decompressor.
  const Bytes compressed = engine().Compress(Bytes(100, 7), 6);
  EXPECT_EQ(engine().Decompress(compressed, 100), Bytes(100, 7));
}

TEST_F(DataEngineHooksTest, HookFailuresBecomeTheCompressionErrors) {
  engine().SetCompressHook(nullptr, &Failing);
  EXPECT_EQ(CodeOf([](dbe::TDataEngine& e) { e.Compress(Bytes{1}, 1); }), dbe::LEDRA_COMPRESS);
  engine().SetDecompressHook(nullptr, &Doubled);
  // Two bytes doubled are four, which agrees with the expected length of 4, so no error is raised.
  // The same input with an expected length of 3 is refused below.
  EXPECT_EQ(CodeOf([](dbe::TDataEngine& e) { e.Decompress(Bytes{1, 2}, 4); }), 0);
  // A result longer than the stored length is a damaged one.
  EXPECT_EQ(CodeOf([](dbe::TDataEngine& e) {
              e.Decompress(Bytes{1, 2}, 3);
            }),
            dbe::LEDRA_UNCOMPRESS);
}

TEST_F(DataEngineHooksTest, ShutdownLosesTheInMemoryDatabase) {
  engine().Startup("ledra.lck");
  dbe::TBaseFile* file = nullptr;
  const std::int32_t id = engine().CreateFile("Memory/clips.dat", true, false, false, file);
  ASSERT_GT(id, 0);
  // Closing the file does not remove it: the in-memory file is still found afterwards, and it
  // disappears with Shutdown.
  engine().CloseFile(file, true, id);
  EXPECT_TRUE(engine().FileExists("Memory/clips.dat", true));
  engine().Shutdown();
  EXPECT_FALSE(engine().FileExists("Memory/clips.dat", true));
}

}  // namespace data_engine_hooks_test
