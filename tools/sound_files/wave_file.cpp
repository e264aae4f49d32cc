/*
 * Computes tones as samples and wraps them in a wave file in memory. Synthesise turns a list of
 * tones into 16-bit samples, EncodeWave puts the headers before them, and the two sound functions
 * chain both with fixed tones and volumes.
 */
#include "tools/sound_files/wave_file.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sound_files {
namespace {

// Writes the low byte first whatever the machine's byte order: 22050 (0x5622) in four bytes is 22
// 56 00 00.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The array of five is four letters and the closing NUL, which is not written.
void PutTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

std::vector<std::int16_t> Synthesise(const std::vector<Tone>& tones, double volume) {
  std::vector<std::int16_t> samples;
  const double peak = std::clamp(volume, 0.0, 1.0) * 32767.0;
  for (const Tone& tone : tones) {
    const int count = kSampleRate * tone.milliseconds / 1000;
    // A tone of 60 ms has 1323 samples and fades over 165 at each end. The minimum of 1 avoids a
    // division by zero for tones under eight samples.
    const int fade = std::max(1, count / 8);
    double phase = 0;
    for (int i = 0; i < count; ++i) {
      const double hz = tone.start_hz + (tone.end_hz - tone.start_hz) * i / count;
      // Adding up the phase keeps the wave continuous while the pitch glides; taking the sine of
      // hz times the elapsed time would give a different pitch curve.
      phase += 2 * std::numbers::pi * hz / kSampleRate;
      // Zero at the first and last sample, so the phase can restart with the next tone without a
      // jump.
      const double envelope = std::min({1.0, double(i) / fade, double(count - 1 - i) / fade});
      samples.push_back(static_cast<std::int16_t>(std::lround(peak * envelope * std::sin(phase))));
    }
  }
  return samples;
}

std::vector<std::uint8_t> EncodeWave(const std::vector<std::int16_t>& samples) {
  constexpr std::uint32_t kFmtBytes = 16;
  constexpr std::uint32_t kChannels = 1;
  constexpr std::uint32_t kBitsPerSample = 16;
  constexpr std::uint32_t kBlockAlign = kChannels * kBitsPerSample / 8;
  // RIFF sizes are 32-bit: the header and chunk headers take 36 bytes of the room.
  if (samples.size() > (0xFFFFFFFFu - 36) / kBlockAlign) {
    throw std::length_error("too many samples for one wave file");
  }
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * kBlockAlign);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  // The size leaves out the "RIFF" tag and this field itself, so it is 36 plus the data bytes, 8
  // less than the file.
  PutLE(out, 4 + (8 + kFmtBytes) + (8 + data_bytes), 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutLE(out, kFmtBytes, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, kChannels, 2);
  PutLE(out, kSampleRate, 4);
  PutLE(out, kSampleRate * kBlockAlign, 4);
  PutLE(out, kBlockAlign, 2);
  PutLE(out, kBitsPerSample, 2);
  PutTag(out, "data");
  PutLE(out, data_bytes, 4);
  for (const std::int16_t sample : samples) PutLE(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

std::vector<std::uint8_t> CaptureSound() {
  // A quick rising two-note blip: noticeable, not alarming.
  return EncodeWave(Synthesise({{880, 990, 60}, {1320, 1320, 70}}, 0.35));
}

std::vector<std::uint8_t> UtilitySound() {
  // A single soft falling tick, for pastes and other operations.
  return EncodeWave(Synthesise({{740, 620, 50}}, 0.3));
}

}  // namespace sound_files
