// The two short sounds the program plays (a capture and a utility operation) as PCM wave
// files, synthesised at build time so no recording has to be shipped in the sources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sound_files {

// One tone: a sine that glides from start_hz to end_hz, faded in and out so it never clicks.
struct Tone {
  double start_hz;
  double end_hz;
  int milliseconds;
};

inline constexpr int kSampleRate = 22050;

// 16-bit mono samples of the tones played one after the other.
std::vector<std::int16_t> Synthesise(const std::vector<Tone>& tones, double volume);

// A canonical RIFF/WAVE file: "fmt " chunk for 16-bit mono PCM at kSampleRate, then "data".
std::vector<std::uint8_t> EncodeWave(const std::vector<std::int16_t>& samples);

// The capture sound ("BLURBSND.WAV") and the utility sound ("UTILITYSND.WAV").
std::vector<std::uint8_t> CaptureSound();
std::vector<std::uint8_t> UtilitySound();

}  // namespace sound_files
