/*
 * Checks wave encoding by reading header fields and samples back at fixed byte offsets, with no
 * decoder in between. Two small helpers turn raw bytes into numbers and four-letter marks, and the
 * header test and the test of the program's own sounds lean on them. The tone test works one stage
 * earlier, on the samples before they are encoded.
 */
#include "tools/sound_files/wave_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Goes from the highest byte down, so 0x22 0x56 becomes 0x56 and then 0x5622, which is 22050. A
// read past the end throws through at(), and more than four bytes would not fit the result.
std::uint32_t ReadLE(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes.at(at + i);
  return value;
}

std::string Tag(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

TEST(WaveFileTest, HeaderLengthsAndFormatDescribeTheSamples) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768};
  const std::vector<std::uint8_t> wave = sound_files::EncodeWave(samples);
  // A wrong size has to stop the test here, because Tag does not check its range. Five samples
  // give 54 bytes, hence 46 for the RIFF length and 10 for the data length.
  ASSERT_EQ(wave.size(), 44u + 2 * samples.size());
  EXPECT_EQ(Tag(wave, 0), "RIFF");
  EXPECT_EQ(ReadLE(wave, 4, 4), wave.size() - 8);
  EXPECT_EQ(Tag(wave, 8), "WAVE");
  EXPECT_EQ(Tag(wave, 12), "fmt ");
  EXPECT_EQ(ReadLE(wave, 16, 4), 16u);
  EXPECT_EQ(ReadLE(wave, 20, 2), 1u);  // PCM
  EXPECT_EQ(ReadLE(wave, 22, 2), 1u);  // mono
  EXPECT_EQ(ReadLE(wave, 24, 4), 22050u);
  EXPECT_EQ(ReadLE(wave, 28, 4), 44100u);
  EXPECT_EQ(ReadLE(wave, 32, 2), 2u);
  EXPECT_EQ(ReadLE(wave, 34, 2), 16u);
  EXPECT_EQ(Tag(wave, 36), "data");
  EXPECT_EQ(ReadLE(wave, 40, 4), 2 * samples.size());
  EXPECT_EQ(ReadLE(wave, 44 + 6, 2), 0x7FFFu);
  EXPECT_EQ(ReadLE(wave, 44 + 8, 2), 0x8000u);
}

TEST(WaveFileTest, TonesLastTheirTimeStayUnderTheVolumeAndStartAndEndSilent) {
  const std::vector<std::int16_t> samples =
      sound_files::Synthesise({{440, 440, 100}, {880, 660, 50}}, 0.5);
  // At 22050 samples a second, 100 ms are 2205 samples and 50 ms are 1102.5, of which the half is
  // dropped.
  ASSERT_EQ(samples.size(), 2205u + 1102u);
  int loudest = 0;
  for (const std::int16_t sample : samples) loudest = std::max(loudest, std::abs(int{sample}));
  // Volume 0.5 of 32768 is 16384. The lower bound fails output that is nearly silent.
  EXPECT_LE(loudest, 16384);
  EXPECT_GT(loudest, 12000);
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 0);
}

TEST(WaveFileTest, TheProgramsSoundsAreShortWaveFiles) {
  for (const auto& wave : {sound_files::CaptureSound(), sound_files::UtilitySound()}) {
    ASSERT_GT(wave.size(), 44u);
    EXPECT_EQ(ReadLE(wave, 40, 4), wave.size() - 44);
    EXPECT_LT(wave.size(), 44u + 2 * 22050 / 4);  // under a quarter of a second
  }
}

}  // namespace
