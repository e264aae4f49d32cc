// Runs the clip blob and rule text fuzz steps over fixed-seed streams of mutated inputs, so
// every test run (under the sanitizers) repeats the same few thousand cases.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "clip_blob_fuzz.h"
#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture::testing {
using desktop::kCfLocale;
using desktop::kCfOemText;
using desktop::kCfText;
using desktop::kCfUnicodeText;

namespace {

// Feeds the two fuzz steps from fixed seeds, so a failing input comes up again on the next run.
// Seeds are real blobs written by the codec, or rule texts; each goes to its step unchanged first,
// and then come mutated copies. A mutation may splice in a piece of another seed, which carries
// whole fields into places where the reader does not expect them. The step itself judges the
// result and returns false when an invariant breaks.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Real blobs to start from: text, external, empty and registered chunks.
std::vector<std::string> BlobSeeds() {
  BlobFixture f;
  std::vector<std::string> seeds;
  const std::uint32_t html = f.registry.RegisterFormat("HTML Format");
  // The id 0xC123 is not registered here, so its name is unknown, and its chunk is empty. The last
  // clip puts the OEM copy ahead of the text it repeats.
  const std::vector<std::vector<KvClipFormatChunk>> clips = {
      {MakeChunk(kCfText, std::string("abc\0", 4), 3)},
      {MakeExternalChunk(kCfText, 5), MakeChunk(kCfLocale, std::string("\x09\x04\0\0", 4))},
      {MakeChunk(html, "SourceURL:http://a.b\r\n<p>x</p>", 2), MakeChunk(0xC123, "", 1)},
      {MakeChunk(kCfOemText, "ab"), MakeChunk(kCfText, "ab"),
       MakeChunk(kCfUnicodeText, std::string("a\0b\0", 4))},
  };
  for (const auto& clip : clips) {
    f.blob.reset();
    for (const KvClipFormatChunk& chunk : clip) f.blob.appendChunk(chunk);
    seeds.push_back(AsText(f.blob.saveInternalClipboardDataAsBinaryBlob()));
  }
  return seeds;
}

// The second text mixes in an unknown key, an empty application and both line ends. The third has
// double quotes, so the step ends before its write-and-reread check.
const std::vector<std::string> kRuleSeeds = {
    "enabled:1|||apps:notepad.exe|||formats:CF_TEXT,CF_UNICODETEXT|||sizemin:0|||sizemax:0|||"
    "action:1|||\n",
    "enabled:0|||bogus|||action:3|||\r\napps:a,,b|||formats:*,HTML Format|||sizemin:100\n",
    "apps:\"x,y\"|||formats:PNG,|||sizemax:-1|||action:2|||\n\nformats:,|||action:4",
};

// Makes one to four edits. The position may equal the size, so an insert can append, while erase
// and overwrite then do nothing. Neither the alphabet nor any seed may be empty, since their sizes
// are used as divisors.
std::string Mutate(std::string bytes, const std::vector<std::string>& seeds,
                   const std::string& alphabet, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = bytes.empty() ? 0 : random() % (bytes.size() + 1);
    switch (random() % 4) {
      case 0:
        bytes.insert(at, 1, alphabet[random() % alphabet.size()]);
        break;
      case 1:
        if (at < bytes.size()) bytes.erase(at, 1 + random() % 4);
        break;
      case 2:
        if (at < bytes.size()) bytes[at] = static_cast<char>(random() % 256);
        break;
      default: {
        const std::string& other = seeds[random() % seeds.size()];
        bytes.insert(at, other.substr(random() % other.size(), 1 + random() % 24));
        break;
      }
    }
  }
  return bytes;
}

// Returns void because ASSERT_TRUE needs it. The first failing input ends the run and is printed.
template <typename Step>
void RunSeedsAndMutations(const std::vector<std::string>& seeds, const std::string& alphabet,
                          std::uint32_t seed, int runs, Step step) {
  auto run = [&](const std::string& input) {
    return step(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  };
  for (const std::string& input : seeds) ASSERT_TRUE(run(input));
  std::mt19937 random(seed);
  for (int i = 0; i < runs; ++i) {
    const std::string input = Mutate(seeds[random() % seeds.size()], seeds, alphabet, random);
    ASSERT_TRUE(run(input)) << "input " << i << ": " << ::testing::PrintToString(input);
  }
}

TEST(ClipBlobFuzz, BinaryReaderKeepsItsInvariants) {
  // The explicit length keeps the leading NUL; read as a C string this alphabet would be empty.
  // Most of its bytes come from the sentinels and the version, so that edits hit the reader's
  // checks more often.
  const std::string alphabet("\x00\x01\x8F\x05\xD2\x04\xE1\x10\xCB\xFF\x7F", 11);
  RunSeedsAndMutations(BlobSeeds(), alphabet, 20261213, 3000, &FuzzClipBlobReaderOnce);
}

TEST(ClipBlobFuzz, RuleTextReaderKeepsItsInvariants) {
  const std::string alphabet = "|:,\n\r\" *-019aAeEzZ";
  RunSeedsAndMutations(kRuleSeeds, alphabet, 1213, 1500, &FuzzRuleTextReaderOnce);
}

}  // namespace
}  // namespace capture::testing
