/*
 * Drives the engine's file copying in both directions, on memory files and, in one test, through a
 * disk file. A compressed copy is a 16-byte marker, a level byte and then chunks, each a 4-byte
 * length and a zlib stream; level 0 makes a plain copy. CopyOut and CopyIn find the copy by name
 * and close it again, while CopyToFile, CopyFromFile and SkipCopy work at the current position of
 * an open archive, and the last two must be told the source size. Failures come back as negated
 * error codes or as a raised engine error.
 */
#include "dbengine/core/engine/file_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dbengine/core/base/compression.h"
#include "dbengine/core/base/error_codes.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"
#include "support/temp_dir.h"

namespace file_copy_test {

using dbe::TBaseFile;
using Bytes = std::vector<std::uint8_t>;

// Three full chunks and a short one, half of it incompressible.
Bytes SampleData() {
  Bytes data(3 * 65536 + 1234);
  // The fixed seed gives the same bytes in every run. The top byte of each value is used because
  // the low bits of such a generator repeat in very short cycles; the lowest one merely
  // alternates.
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < data.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    data[i] = i % 2 == 0 ? static_cast<std::uint8_t>(seed >> 24) : static_cast<std::uint8_t>(i / 7);
  }
  return data;
}

// Appends the value low byte first. Going through unsigned makes negative lengths well defined: -5
// becomes 0xFFFFFFFB and is stored as FB FF FF FF.
void PutInt32(Bytes& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The 17 bytes that open a compressed copy. Begin and end come from two separate calls, so
// CompressedCopyMarker has to return a reference to one lasting object.
Bytes MarkerAndLevel(std::uint8_t level) {
  Bytes out(dbe::CompressedCopyMarker().begin(), dbe::CompressedCopyMarker().end());
  out.push_back(level);
  return out;
}

class FileCopyTest : public ::testing::Test {
 protected:
  // A memory file with the bytes, and its open handle id.
  std::int32_t MakeFile(const std::string& name, const Bytes& bytes, TBaseFile*& file) {
    const std::int32_t id = engine_.CreateFile(name, true, false, false, file);
    // EXPECT is used because ASSERT works only in functions that return void. The handle stays
    // open and stands just behind the written bytes, which is where a following CopyToFile
    // continues.
    EXPECT_GT(id, 0);
    if (!bytes.empty()) {
      EXPECT_EQ(file->Write(id, bytes.data(), static_cast<std::int32_t>(bytes.size())),
                static_cast<std::int32_t>(bytes.size()));
    }
    return id;
  }

  // Leaves the handle's position at the end of the file, so a caller that wants to read again must
  // seek first.
  Bytes Contents(TBaseFile& file, std::int32_t id) {
    Bytes bytes(static_cast<std::size_t>(file.GetSize()));
    file.Seek(id, TBaseFile::kFromBeginning, 0);
    EXPECT_EQ(file.Read(id, bytes.data(), static_cast<std::int32_t>(bytes.size())),
              static_cast<std::int32_t>(bytes.size()));
    return bytes;
  }

  // Reads a stored copy back into a fresh file; the result code, raised codes included.
  std::int32_t CopyBack(const std::string& copy_name, Bytes* restored) {
    TBaseFile* target = nullptr;
    // Each target stays open, and creating a file under an open name is refused, so the counter
    // gives every restore a name of its own.
    const std::int32_t id = MakeFile("restored" + std::to_string(++restores_), {}, target);
    std::int32_t result;
    // A failure can arrive as a negative result or as an exception; turning the exception into its
    // negated code lets the tests compare one number.
    try {
      result = engine_.CopyIn(*target, id, 1, nullptr, nullptr, copy_name, true);
    } catch (const dbe::ELEDRAEngineError& error) {
      result = -error.ErrorCode();
    }
    if (restored != nullptr) *restored = Contents(*target, id);
    return result;
  }

  dbe::TEngineInstance instance_;
  // Bound to a part of instance_, so it must stay declared after it: members are initialized in
  // the order of declaration.
  dbe::TDataEngine& engine_ = instance_.DataEngine();
  int restores_ = 0;
};

TEST(CompressedCopyMarkerTest, IsTheDigestOfTheMarkerText) {
  // Written out as bytes so that a changed marker fails here; copies already stored begin with
  // these.
  const dbe::TMD5Digest expected = {0x0b, 0xc2, 0x1a, 0x0d, 0xab, 0xee, 0xab, 0x1e,
                                    0x56, 0x78, 0xbe, 0xc6, 0x8d, 0x9b, 0x8e, 0x62};
  EXPECT_EQ(dbe::CompressedCopyMarker(), expected);
}

TEST_F(FileCopyTest, ACompressedCopyHasTheMarkerAndLevelAndRestoresExactly) {
  const Bytes data = SampleData();
  TBaseFile* source = nullptr;
  const std::int32_t id = MakeFile("source.dat", data, source);
  source->Seek(id, TBaseFile::kFromBeginning, 100);  // the copy starts at the beginning anyway
  ASSERT_EQ(engine_.CopyOut(*source, id, 1, nullptr, nullptr, 6, "copy.cbk", true), 0);

  TBaseFile* copy = nullptr;
  bool read_only = false, by_attribute = false;
  const std::int32_t copy_id =
      engine_.OpenFile("copy.cbk", true, false, false, false, read_only, by_attribute, copy);
  const Bytes stored = Contents(*copy, copy_id);
  engine_.CloseFile(copy, true, copy_id);
  // Guards the slice below: 16 marker bytes and the level byte must exist before begin() + 17 is
  // formed.
  ASSERT_GT(stored.size(), 17u);
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 17), MarkerAndLevel(6));
  EXPECT_LT(stored.size(), data.size());

  // Walk the chunks: each is a length and a zlib stream of up to 65536 source bytes.
  Bytes inflated;
  // Starts behind the 17-byte header. Each round moves on by 4 plus the stored length, so the loop
  // ends cleanly only if the last chunk finishes exactly at the end of the copy.
  std::size_t at = 17, chunks = 0;
  while (at < stored.size()) {
    std::int32_t length;
    std::memcpy(&length, stored.data() + at, 4);  // the test machine is little-endian too
    at += 4;
    const Bytes chunk =
        dbe::DecompressBuffer({stored.data() + at, static_cast<std::size_t>(length)}, 65536);
    inflated.insert(inflated.end(), chunk.begin(), chunk.end());
    at += static_cast<std::size_t>(length);
    ++chunks;
  }
  // 3 * 65536 + 1234 bytes give three full chunks and one of 1234.
  EXPECT_EQ(chunks, 4u);
  EXPECT_EQ(inflated, data);

  Bytes restored;
  ASSERT_EQ(CopyBack("copy.cbk", &restored), 0);
  EXPECT_EQ(restored, data);
}

TEST_F(FileCopyTest, APlainCopyIsTheSourceByteForByte) {
  const Bytes data = SampleData();
  TBaseFile* source = nullptr;
  const std::int32_t id = MakeFile("source.dat", data, source);
  ASSERT_EQ(engine_.CopyOut(*source, id, 1, nullptr, nullptr, 0, "plain.bak", true), 0);
  Bytes restored;
  // CopyIn is not told the level, so it has to recognise from the stored bytes whether the copy is
  // plain or compressed.
  ASSERT_EQ(CopyBack("plain.bak", &restored), 0);
  EXPECT_EQ(restored, data);
}

TEST_F(FileCopyTest, CopiesGoThroughDiskFilesToo) {
  testing_support::TempDir dir;
  const Bytes data = SampleData();
  TBaseFile* source = nullptr;
  const std::int32_t id = MakeFile("source.dat", data, source);
  const std::string copy_name = dir / "copy.cbk";
  // The last argument puts only the copy on disk; source and target remain memory files.
  ASSERT_EQ(engine_.CopyOut(*source, id, 1, nullptr, nullptr, 1, copy_name, false), 0);
  std::int32_t index = 0;
  EXPECT_FALSE(engine_.FindFile(copy_name, false, index));  // closed again

  TBaseFile* target = nullptr;
  const std::int32_t target_id = MakeFile("target.dat", {}, target);
  ASSERT_EQ(engine_.CopyIn(*target, target_id, 1, nullptr, nullptr, copy_name, false), 0);
  EXPECT_EQ(Contents(*target, target_id), data);
}

TEST_F(FileCopyTest, CopiesInsideAnotherFileAreReadAndSkippedByLength) {
  const Bytes first = SampleData();
  const Bytes second(70000, 0x5A);
  TBaseFile *a = nullptr, *b = nullptr, *archive = nullptr;
  const std::int32_t a_id = MakeFile("a.dat", first, a);
  const std::int32_t b_id = MakeFile("b.dat", second, b);
  const std::int32_t archive_id = MakeFile("archive.bak", {'H', 'D', 'R'}, archive);
  // The archive now holds three header bytes, the compressed copy of a and the plain copy of b,
  // each written where the one before it ended.
  ASSERT_EQ(engine_.CopyToFile(*a, a_id, 5, nullptr, nullptr, 9, *archive, archive_id), 0);
  ASSERT_EQ(engine_.CopyToFile(*b, b_id, 5, nullptr, nullptr, 0, *archive, archive_id), 0);
  // Seeking by 0 from the current position just returns it; this is the end of the second copy,
  // checked again after the skips.
  const std::int64_t end = archive->Seek(archive_id, TBaseFile::kFromCurrent, 0);

  TBaseFile* target = nullptr;
  const std::int32_t target_id = MakeFile("target.dat", {}, target);
  archive->Seek(archive_id, TBaseFile::kFromBeginning, 3);
  ASSERT_EQ(engine_.CopyFromFile(*target, target_id, 5, nullptr, nullptr,
                                 static_cast<std::int64_t>(first.size()), *archive, archive_id),
            0);
  EXPECT_EQ(Contents(*target, target_id), first);
  // The archive already stands at the second copy. A plain copy may be read in part: 1000 of its
  // 70000 bytes are taken here, whereas a compressed copy refuses a size that stops inside a
  // chunk.
  ASSERT_EQ(
      engine_.CopyFromFile(*target, target_id, 5, nullptr, nullptr, 1000, *archive, archive_id), 0);
  const Bytes overwritten = Contents(*target, target_id);
  EXPECT_EQ(Bytes(overwritten.begin(), overwritten.begin() + 1000), Bytes(1000, 0x5A));
  EXPECT_EQ(overwritten[1000], first[1000]);  // written over from offset 0, not cut

  archive->Seek(archive_id, TBaseFile::kFromBeginning, 3);
  // The size given is that of the source, not of the stored copy, so passing a compressed copy
  // means following its chunk lengths. Both skips together must land exactly on end.
  ASSERT_EQ(engine_.SkipCopy(*archive, archive_id, static_cast<std::int64_t>(first.size())), 0);
  ASSERT_EQ(engine_.SkipCopy(*archive, archive_id, static_cast<std::int64_t>(second.size())), 0);
  EXPECT_EQ(archive->Seek(archive_id, TBaseFile::kFromCurrent, 0), end);
}

TEST_F(FileCopyTest, CopiesThatEndBeforeTheirLengthAreRejected) {
  const Bytes data = SampleData();
  for (const std::uint8_t level : {std::uint8_t{0}, std::uint8_t{6}}) {
    SCOPED_TRACE(static_cast<int>(level));
    TBaseFile *source = nullptr, *archive = nullptr, *target = nullptr;
    // The files of the first round are still open in the second, so the names must differ by
    // level.
    const std::string suffix = std::to_string(level);
    const std::int32_t source_id = MakeFile("short-source" + suffix, data, source);
    const std::int32_t archive_id = MakeFile("short-archive" + suffix, {}, archive);
    ASSERT_EQ(engine_.CopyToFile(*source, source_id, 5, nullptr, nullptr, level, *archive,
                                 archive_id),
              0);
    const std::int32_t target_id = MakeFile("short-target" + suffix, {}, target);
    const auto longer = static_cast<std::int64_t>(data.size()) + 1;
    // Asking for one byte too many makes a plain copy run out of bytes to read, while a compressed
    // one runs out of chunks, so the codes differ.
    const std::int32_t expected = level == 0 ? -dbe::LEDRA_READERR : -dbe::LEDRA_UNCOMPRESS;
    archive->Seek(archive_id, TBaseFile::kFromBeginning, 0);
    EXPECT_EQ(engine_.CopyFromFile(*target, target_id, 5, nullptr, nullptr, longer, *archive,
                                   archive_id),
              expected);
    archive->Seek(archive_id, TBaseFile::kFromBeginning, 0);
    EXPECT_EQ(engine_.SkipCopy(*archive, archive_id, longer), expected);
  }
}

// A compressed copy ends where its chunks end: a stated size that stops inside a chunk would
// leave the rest of the chunk unread and the file cut short.
TEST_F(FileCopyTest, ACompressedCopyLongerThanItsStatedSizeIsRejected) {
  const Bytes data = SampleData();
  TBaseFile *source = nullptr, *archive = nullptr;
  const std::int32_t source_id = MakeFile("long-source", data, source);
  const std::int32_t archive_id = MakeFile("long-archive", {}, archive);
  ASSERT_EQ(engine_.CopyToFile(*source, source_id, 5, nullptr, nullptr, 6, *archive, archive_id),
            0);
  // The data is 197842 bytes. Stating 197841 stops one byte short in the 1234-byte last chunk, and
  // stating 1000 stops within the first 65536, so in both cases a chunk inflates past the stated
  // size.
  const struct {
    const char* name;
    std::int64_t stated;
  } cases[] = {{"inside the last chunk", static_cast<std::int64_t>(data.size()) - 1},
               {"inside the first chunk", 1000}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TBaseFile* target = nullptr;
    const std::int32_t target_id = MakeFile(std::string("long-target ") + row.name, {}, target);
    archive->Seek(archive_id, TBaseFile::kFromBeginning, 0);
    EXPECT_EQ(engine_.CopyFromFile(*target, target_id, 5, nullptr, nullptr, row.stated, *archive,
                                   archive_id),
              -dbe::LEDRA_UNCOMPRESS);
    // The refused call above has moved the archive's position, so it is set back before the skip
    // is tried on the same bytes.
    archive->Seek(archive_id, TBaseFile::kFromBeginning, 0);
    EXPECT_EQ(engine_.SkipCopy(*archive, archive_id, row.stated), -dbe::LEDRA_UNCOMPRESS);
  }
}

TEST_F(FileCopyTest, DamagedCompressedCopiesAreRejected) {
  const Bytes packed = dbe::CompressBuffer(Bytes(1000, 'x'), 6);
  // One byte more than a chunk may hold; the stream itself is valid, so only the limit on the
  // inflated size can reject it.
  const Bytes too_large = dbe::CompressBuffer(Bytes(65537, 'y'), 6);
  // Builds a copy with a single chunk whose stated length need not match the bytes behind it,
  // which lets a false length stand before a good stream.
  auto with_chunk = [&](std::int32_t length, const Bytes& bytes) {
    Bytes out = MarkerAndLevel(6);
    PutInt32(out, length);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  };
  Bytes flipped = with_chunk(static_cast<std::int32_t>(packed.size()), packed);
  // 17 header bytes and 4 length bytes come first, so this inverts a byte in the middle of the
  // stream and leaves the length correct.
  flipped[17 + 4 + packed.size() / 2] ^= 0xFF;
  struct Case {
    const char* name;
    Bytes stored;
  } cases[] = {
      {"negative length", with_chunk(-5, packed)},
      {"longer than the buffer", with_chunk(131073, packed)},
      {"huge length", with_chunk(0x7FFFFFFF, packed)},
      {"cut short", with_chunk(static_cast<std::int32_t>(packed.size()) + 10, packed)},
      {"flipped byte", flipped},
      {"inflates beyond a chunk",
       with_chunk(static_cast<std::int32_t>(too_large.size()), too_large)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TBaseFile* file = nullptr;
    const std::string name = std::string("damaged-") + row.name;
    const std::int32_t made = MakeFile(name, row.stored, file);
    // Closing keeps a memory file's contents under its name. Were this handle left open, the
    // exclusive open at the end of the round would be refused whatever CopyIn did.
    engine_.CloseFile(file, true, made);
    EXPECT_EQ(CopyBack(name, nullptr), -dbe::LEDRA_UNCOMPRESS);
    // The source was closed again: it opens exclusively once more.
    bool read_only = false, by_attribute = false;
    const std::int32_t id =
        engine_.OpenFile(name, true, false, false, true, read_only, by_attribute, file);
    EXPECT_GT(id, 0);
    engine_.CloseFile(file, true, id);
  }
}

TEST_F(FileCopyTest, ProgressGrowsByTheStepAndEndsAt100) {
  const Bytes data(10 * 65536, 'p');
  TBaseFile* source = nullptr;
  const std::int32_t id = MakeFile("progress.dat", data, source);
  struct Seen {
    std::vector<std::int32_t> percents;
    std::string name;
  } seen;
  // Captures nothing; the results travel through user_data, so the cast must match the type of the
  // &seen passed to CopyOut.
  auto record = [](void* user_data, const std::string& file_name, std::int32_t percent) {
    auto* s = static_cast<Seen*>(user_data);
    s->percents.push_back(percent);
    s->name = file_name;
  };
  ASSERT_EQ(engine_.CopyOut(*source, id, 25, record, &seen, 0, "progress.bak", true), 0);
  EXPECT_EQ(seen.name, "progress.dat");
  // Each of the ten chunks adds 10 percent. After 0, a report waits until at least 25 more is
  // reached: 10 and 20 are passed over, 30 is reported, then 60 and 90. The final 100 is reported
  // although it is only 10 further.
  EXPECT_EQ(seen.percents, (std::vector<std::int32_t>{0, 30, 60, 90, 100}));
}

TEST_F(FileCopyTest, CopyOutIsRefusedWhileTheDestinationIsOpen) {
  TBaseFile *source = nullptr, *busy = nullptr;
  const std::int32_t id = MakeFile("s.dat", {1, 2, 3}, source);
  // MakeFile leaves the handle open, and that open handle is what makes CopyOut refuse the
  // destination.
  MakeFile("busy.bak", {}, busy);
  EXPECT_EQ(engine_.CopyOut(*source, id, 1, nullptr, nullptr, 0, "busy.bak", true),
            -dbe::LEDRA_OSEACCES);
  EXPECT_EQ(CopyBack("missing.bak", nullptr), -dbe::LEDRA_OSENOENT);
}

}  // namespace file_copy_test
