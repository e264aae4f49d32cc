// Small builders for clip blob tests: a blob over a headless format registry, chunks from
// byte texts, and hex texts for golden bytes.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "platform/sim/clipboard_format_registry_sim.h"

namespace capture::testing {

// "D2040000 cb" -> bytes; blanks and bars only separate.
inline std::vector<std::uint8_t> HexBytes(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  std::string digits;
  for (const char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

inline KvClipFormatChunk MakeChunk(std::uint32_t id, const std::string& data,
                                   std::uint32_t time_ms = 0, std::int32_t position = -1) {
  KvClipFormatChunk chunk(id, data.data(), static_cast<std::int32_t>(data.size()), "");
  chunk.setRetrievalTime(time_ms);
  chunk.setPosition(position);
  return chunk;
}

inline KvClipFormatChunk MakeExternalChunk(std::uint32_t id, std::uint32_t time_ms = 0) {
  KvClipFormatChunk chunk(id);
  chunk.markExternal();
  chunk.setRetrievalTime(time_ms);
  return chunk;
}

// A fresh blob over its own registry.
class BlobFixture {
 public:
  BlobFixture() : blob(registry) {}

  // Appends chunks with positions 0, 1, 2 ... as a capture would number them. A capture meets
  // each format by name too, so the blob's table learns registered names.
  void Capture(std::vector<KvClipFormatChunk> chunks) {
    for (KvClipFormatChunk& chunk : chunks) {
      chunk.setPosition(static_cast<std::int32_t>(blob.getChunkCount()));
      blob.getFormatName(chunk.getFormatId());
      blob.appendChunk(std::move(chunk));
    }
  }

  sim::ClipboardFormatRegistrySim registry;
  KvClipBlob blob;
};

}  // namespace capture::testing
