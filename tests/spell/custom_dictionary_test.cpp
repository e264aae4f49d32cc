// The custom dictionary: its file layout byte for byte, the table's growth and rebuild, entry
// rules, 4.0 files, damaged files, and the merge of two writers of one file.
#include "spell/custom_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "spell/dictionary_banners.h"
#include "spell/hash_table_math.h"
#include "spell_test_support.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

using testing::Le32;
using testing::ReadFileBytes;
using testing::WriteFileBytes;
using testing_support::TempDir;

// A file assembled by hand: banner, 0x00 0x1A, counts, slots and pool.
struct HandFile {
  std::string banner = std::string(kUserBanner41);
  // Add raises these to match what it appends. Several tests set them by hand afterwards, so that
  // the counts agree with a slot or pool they have altered.
  std::uint32_t ignore = 0, exclude = 0, auto_correct = 0, words = 0;
  std::vector<std::int32_t> slots;
  std::string pool;

  // Appends an entry and puts its value in its home slot (the test picks words whose home
  // slots differ).
  void Add(char type, const std::string& word, const std::string& replacement = "") {
    // A slot holds the entry's pool offset plus 1, which leaves 0 free to mean an empty slot.
    // After "Icat" and its NUL, 5 bytes, the next entry gets the value 6.
    const auto value = static_cast<std::int32_t>(pool.size() + 1);
    pool += type + word + '\0';
    if (type == 'A') pool += replacement + '\0';
    // There is no probing here: a second word with the same home slot would overwrite the first.
    // The slots must also have their final size before the first Add, because the hash depends on
    // it.
    slots[static_cast<std::size_t>(HashText(word, static_cast<std::int32_t>(slots.size())))] = value;
    ++words;
    (type == 'I' ? ignore : type == 'E' ? exclude : auto_correct) += 1;
  }

  // The order is the file's own: three type counts, the word count and the table size, 20 bytes in
  // all, then 4 bytes for each slot, then the pool size and the pool.
  std::string Bytes() const {
    std::string out = banner + '\0' + '\x1A' + Le32(ignore) + Le32(exclude) + Le32(auto_correct) +
                      Le32(words) + Le32(static_cast<std::uint32_t>(slots.size()));
    for (const std::int32_t slot : slots) out += Le32(static_cast<std::uint32_t>(slot));
    return out + Le32(static_cast<std::uint32_t>(pool.size())) + pool;
  }
};

// GoogleTest builds a new fixture object for each test, so no test sees another's "user.adu".
class CustomDictionaryTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name = "user.adu") const { return dir_ / name; }
  TempDir dir_;
};

TEST_F(CustomDictionaryTest, WritesTheHandAssembledLayout) {
  // HandFile places words in their home slots only, so the comparison holds only if the three
  // differ. A change of hash that made two collide stops the test here instead of showing up as a
  // puzzling byte difference.
  ASSERT_NE(HashText("cat", 251), HashText("teh", 251));
  ASSERT_NE(HashText("cat", 251), HashText("zap", 251));
  ASSERT_NE(HashText("teh", 251), HashText("zap", 251));
  {
    // Nothing calls Flush: the file is written when the dictionary goes out of scope, so the block
    // has to end before the bytes are read.
    TCustomDictionary dictionary;
    dictionary.SetFilename(Path());
    EXPECT_TRUE(dictionary.AddIgnore("cat"));
    EXPECT_TRUE(dictionary.AddAutoCorrect("teh", "the"));
    EXPECT_TRUE(dictionary.AddExclude("zap"));
  }
  HandFile expected;
  expected.slots.assign(251, 0);
  // The entries are added in the same order as above, since the pool keeps the order of adding.
  // The slot values come to 1, 6 and 15.
  expected.Add('I', "cat");
  expected.Add('A', "teh", "the");
  expected.Add('E', "zap");
  EXPECT_EQ(ReadFileBytes(Path()), expected.Bytes());
}

TEST_F(CustomDictionaryTest, ReadsTheHandAssembledLayout) {
  HandFile file;
  file.slots.assign(251, 0);
  file.Add('I', "cat");
  file.Add('A', "teh", "the");
  file.Add('E', "zap");
  WriteFileBytes(Path(), file.Bytes());

  TCustomDictionary dictionary;
  dictionary.SetFilename(Path());
  EXPECT_EQ(dictionary.FileName(), Path());
  EXPECT_TRUE(dictionary.IsIgnored("cat"));
  EXPECT_FALSE(dictionary.IsIgnored("Cat"));
  EXPECT_FALSE(dictionary.IsExcluded("cat"));  // stored with another type
  EXPECT_TRUE(dictionary.IsExcluded("zap"));
  std::string replacement;
  EXPECT_TRUE(dictionary.GetAutoCorrect("teh", replacement));
  EXPECT_EQ(replacement, "the");
  EXPECT_EQ(dictionary.GetIgnoreCount(), 1);
  EXPECT_EQ(dictionary.GetExcludeCount(), 1);
  EXPECT_EQ(dictionary.GetAutoCorrectCount(), 1);
  // 65001 is the Windows code page number of UTF-8, the encoding of a file with the 4.1 banner.
  EXPECT_EQ(dictionary.CodePage(), 65001);
  // Read as the file was: the pool's allocation is its size rounded up to the next step.
  EXPECT_EQ(dictionary.PoolAllocatedBytes(), kPoolStepBytes);
  EXPECT_FALSE(dictionary.Modified());
}

TEST_F(CustomDictionaryTest, GrowsAtTheSixtyThirdEntry) {
  TCustomDictionary dictionary;  // in memory only
  // The table is already larger when the 63rd add returns. Four times 62 is 248 and still fits
  // 251, while four times 63 is 252 and does not.
  for (int i = 1; i <= 63; ++i) {
    ASSERT_TRUE(dictionary.AddIgnore("word" + std::to_string(i)));
    EXPECT_EQ(dictionary.HashSize(), i < 63 ? 251 : 509) << i;
  }
  // Home slots depend on the table size, so each earlier word has to be findable again in the
  // table of 509.
  for (int i = 1; i <= 63; ++i) EXPECT_TRUE(dictionary.IsIgnored("word" + std::to_string(i))) << i;
  EXPECT_EQ(dictionary.WordCount(), 63);
}

TEST_F(CustomDictionaryTest, RefusesOverlongEmptyAndDuplicateEntries) {
  TCustomDictionary dictionary;
  // The limit applies to word and replacement together: 250 + 250 = 500 is accepted, 250 + 251 =
  // 501 is refused, and so is a single word of 501.
  EXPECT_TRUE(dictionary.AddAutoCorrect(std::string(250, 'a'), std::string(250, 'b')));
  EXPECT_FALSE(dictionary.AddAutoCorrect(std::string(250, 'c'), std::string(251, 'd')));
  EXPECT_FALSE(dictionary.AddIgnore(std::string(501, 'e')));
  EXPECT_FALSE(dictionary.AddIgnore(""));

  EXPECT_TRUE(dictionary.AddIgnore("recieve"));
  EXPECT_FALSE(dictionary.AddAutoCorrect("recieve", "receive"));  // any type counts
  // A text can be stored once, whatever its type, so the ignore entry has to go before the
  // correction can be added. The last check shows that RemoveIgnore leaves an entry of another
  // type alone.
  EXPECT_TRUE(dictionary.RemoveIgnore("recieve"));
  EXPECT_TRUE(dictionary.AddAutoCorrect("recieve", "receive"));
  EXPECT_FALSE(dictionary.RemoveIgnore("recieve"));
}

TEST_F(CustomDictionaryTest, RemovalKeepsThePoolAndMarksTheSlot) {
  {
    TCustomDictionary dictionary;
    dictionary.SetFilename(Path());
    dictionary.AddIgnore("alpha");
    dictionary.AddIgnore("beta");
    // Both words are in the file before the removal, so this covers taking out an entry that was
    // already saved.
    dictionary.Flush();
    EXPECT_TRUE(dictionary.RemoveIgnore("alpha"));
    // "Ialpha" and "Ibeta" with their NULs are 7 + 6 = 13 bytes: removal changes the slot and the
    // counts but does not compact the pool.
    EXPECT_EQ(dictionary.PoolSize(), 13);
  }
  const std::string bytes = ReadFileBytes(Path());
  EXPECT_NE(bytes.find(std::string("Ialpha\0Ibeta\0", 13)), std::string::npos);
  // A removed entry's slot becomes -1, not 0. A 0 ends a probe, so writing one here could hide
  // words that were placed further along the same chain.
  EXPECT_NE(bytes.find(Le32(0xFFFFFFFF)), std::string::npos);
  TCustomDictionary reread;
  reread.SetFilename(Path());
  EXPECT_FALSE(reread.IsIgnored("alpha"));
  EXPECT_TRUE(reread.IsIgnored("beta"));
  EXPECT_EQ(reread.WordCount(), 1);
  EXPECT_EQ(reread.PoolSize(), 13);
}

TEST_F(CustomDictionaryTest, ATableWithoutEmptySlotsIsRebuiltByTheNextLookup) {
  HandFile file;
  // With each slot but one marked as removed and none at 0, a probe for an absent word never meets
  // an end mark. The lookup has to stop by itself after going round the table.
  file.slots.assign(251, -1);
  file.Add('I', "kept");
  WriteFileBytes(Path(), file.Bytes());

  TCustomDictionary dictionary;
  dictionary.SetFilename(Path());
  EXPECT_FALSE(dictionary.IsIgnored("missing"));  // probes every slot, then rebuilds
  EXPECT_TRUE(dictionary.IsIgnored("kept"));
  EXPECT_TRUE(dictionary.AddIgnore("added"));
  EXPECT_TRUE(dictionary.IsIgnored("added"));
}

TEST_F(CustomDictionaryTest, AVersion40FileIsWrittenBackAsVersion40) {
  HandFile file;
  file.banner = std::string(kUserBanner40);
  file.slots.assign(251, 0);
  // One byte, 0xE9, stands for the accented letter. A 4.0 file keeps such bytes as they are, and
  // the code page of 0 below goes with that.
  file.Add('I', "caf\xE9");
  WriteFileBytes(Path(), file.Bytes());
  {
    TCustomDictionary dictionary;
    dictionary.SetFilename(Path());
    EXPECT_TRUE(dictionary.IsIgnored("caf\xE9"));
    EXPECT_EQ(dictionary.CodePage(), 0);
    EXPECT_TRUE(dictionary.AddIgnore("na\xEFve"));
  }
  const std::string bytes = ReadFileBytes(Path());
  // Adding a word does not upgrade the file: the old banner stays, and the new word is stored in
  // single bytes like the old one. The explicit length of 13 is needed because the literal
  // contains NULs.
  EXPECT_EQ(bytes.substr(0, kUserBanner40.size()), kUserBanner40);
  EXPECT_NE(bytes.find(std::string("Icaf\xE9\0Ina\xEFve\0", 13)), std::string::npos);
}

TEST_F(CustomDictionaryTest, AVersion41FileStoresUtf8) {
  {
    TCustomDictionary dictionary;
    dictionary.SetFilename(Path());
    dictionary.AddIgnore("caf\xE9");
  }
  // Callers pass and receive single-byte text, while the file holds UTF-8: 0xE9 is written as 0xC3
  // 0xA9 and comes back as 0xE9. Both directions are checked, as a missing conversion on one side
  // would garble words on reading.
  EXPECT_NE(ReadFileBytes(Path()).find(std::string("Icaf\xC3\xA9\0", 7)), std::string::npos);
  TCustomDictionary reread;
  reread.SetFilename(Path());
  EXPECT_TRUE(reread.IsIgnored("caf\xE9"));
  EXPECT_EQ(reread.GetIgnoreWord(0), "caf\xE9");
}

TEST_F(CustomDictionaryTest, ANewFileIsCreatedOnceUsedEvenWhenEmpty) {
  TCustomDictionary dictionary;
  dictionary.SetFilename(Path("new.adu"));
  EXPECT_EQ(dictionary.FileName(), Path("new.adu"));
  EXPECT_FALSE(std::filesystem::exists(Path("new.adu")));  // the create test left nothing
  // This lookup is the use that makes the file due. Setting the name alone leaves nothing on disk,
  // and unloading then writes the empty dictionary.
  EXPECT_FALSE(dictionary.IsIgnored("x"));
  dictionary.SetLoaded(false);
  const std::string bytes = ReadFileBytes(Path("new.adu"));
  // The 24 zero bytes are six 32-bit fields: three type counts, the word count, the table size and
  // the pool size. With a table size of 0 no slots follow.
  EXPECT_EQ(bytes, std::string(kUserBanner41) + '\0' + '\x1A' + std::string(24, '\0'));
}

TEST_F(CustomDictionaryTest, ForeignAndUnwritableNamesDoNotTake) {
  WriteFileBytes(Path("foreign.adu"), "not a dictionary at all");
  TCustomDictionary dictionary;
  // A good name is set first, so that each refused one can be seen to leave it in place.
  dictionary.SetFilename(Path());
  dictionary.SetFilename(Path("foreign.adu"));
  EXPECT_EQ(dictionary.FileName(), Path());
  dictionary.SetFilename(Path("missing-folder/x.adu"));
  EXPECT_EQ(dictionary.FileName(), Path());
  EXPECT_EQ(ReadFileBytes(Path("foreign.adu")), "not a dictionary at all");
}

TEST_F(CustomDictionaryTest, DamagedFilesLeaveAnEmptyDictionary) {
  HandFile file;
  file.slots.assign(251, 0);
  file.Add('I', "cat");
  file.Add('A', "teh", "the");
  const std::string sound = file.Bytes();
  // The two bytes after the banner are 0x00 and 0x1A. From here the fields lie at +0 ignore, +4
  // exclude, +8 auto-correct, +12 words and +16 table size, and the slots start at +20.
  const std::size_t counts = kUserBanner41.size() + 2;
  const std::size_t slots = counts + 20;
  // Each row spoils one thing in a file that is otherwise sound. In "type count off" the ignore
  // count becomes 2, so the types add up to 3 against a word count of 2.
  struct Row {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"cut in the slots", sound.substr(0, slots + 100)},
      {"cut in the pool", sound.substr(0, sound.size() - 3)},
      {"hash size not a table size", sound.substr(0, counts + 16) + Le32(250) + sound.substr(slots)},
      {"huge hash size", sound.substr(0, counts + 16) + Le32(0x7FFFFFFF) + sound.substr(slots)},
      {"word count off", sound.substr(0, counts + 12) + Le32(3) + sound.substr(counts + 16)},
      {"type count off", Le32(2).insert(0, sound.substr(0, counts)) + sound.substr(counts + 4)},
      {"pool size too large", sound.substr(0, sound.size() - file.pool.size() - 4) +
                                  Le32(0x7FFFFFF0) + file.pool},
      {"replacement without NUL", sound.substr(0, sound.size() - 1) + "x"},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    WriteFileBytes(Path(), row.bytes);
    TCustomDictionary dictionary;
    dictionary.SetFilename(Path());
    // The lookup makes the dictionary read the file. A table size of 0 afterwards shows that
    // nothing read before the fault was found is kept.
    EXPECT_FALSE(dictionary.IsIgnored("cat"));
    EXPECT_EQ(dictionary.WordCount(), 0);
    EXPECT_EQ(dictionary.HashSize(), 0);
  }
}

TEST_F(CustomDictionaryTest, ADamagedFileIsKeptAsideWhenWordsAreAdded) {
  HandFile file;
  file.slots.assign(251, 0);
  file.Add('I', "cat");
  const std::string sound = file.Bytes();
  const std::string damaged = sound.substr(0, sound.size() - 3);
  WriteFileBytes(Path(), damaged);
  WriteFileBytes(Path("user.adu.damaged1"), "taken");
  {
    TCustomDictionary dictionary;
    dictionary.SetFilename(Path());
    // Damage is found on loading, which this lookup brings about, so it must come before the check
    // of Damaged.
    EXPECT_FALSE(dictionary.IsIgnored("cat"));
    EXPECT_TRUE(dictionary.Damaged());
    ASSERT_TRUE(dictionary.AddIgnore("dog"));
    // The flush keeps the old bytes under another name before writing the new file, and from then
    // on the dictionary no longer counts as damaged.
    dictionary.Flush();
    EXPECT_FALSE(dictionary.Damaged());
  }
  // The existing aside name is left alone; the damaged bytes go to the next free one.
  EXPECT_EQ(ReadFileBytes(Path("user.adu.damaged1")), "taken");
  EXPECT_EQ(ReadFileBytes(Path("user.adu.damaged2")), damaged);
  TCustomDictionary reread;
  reread.SetFilename(Path());
  EXPECT_TRUE(reread.IsIgnored("dog"));
  EXPECT_FALSE(reread.Damaged());
}

TEST_F(CustomDictionaryTest, ASlotPointingOutsideThePoolIsDamage) {
  HandFile file;
  file.slots.assign(251, 0);
  file.Add('I', "cat");
  // The pool has 5 bytes, so valid slot values run from 1 to 5 and this one is 10. Both counts are
  // raised to 2 so that they do not give the file away first.
  file.slots[0] = static_cast<std::int32_t>(file.pool.size() + 5);
  file.words = 2;
  file.ignore = 2;
  WriteFileBytes(Path(), file.Bytes());
  TCustomDictionary dictionary;
  dictionary.SetFilename(Path());
  EXPECT_FALSE(dictionary.IsIgnored("cat"));
}

// Slots that the counts agree with but that do not match the pool or the lookup: a word would
// vanish or show twice, and the next save would overwrite the file instead of keeping it aside.
TEST_F(CustomDictionaryTest, SlotsThatMissTheirEntriesAreDamage) {
  const auto home = [](const std::string& word) {
    return static_cast<std::size_t>(HashText(word, 251));
  };
  // The first free slot after `from`, for a slot the lookup of `word` never reaches.
  const auto elsewhere = [&](const HandFile& file, const std::string& word) {
    // Starting 100 slots from home and passing over used ones keeps the planted value from
    // overwriting an entry.
    std::size_t at = (home(word) + 100) % 251;
    while (file.slots[at] != 0) at = (at + 1) % 251;
    return at;
  };
  struct Row {
    const char* name;
    HandFile file;
  };
  std::vector<Row> rows;
  {
    // "xIyz" holds an 'I' at offset 2: a slot there reads as the entry "yz".
    HandFile file;
    file.slots.assign(251, 0);
    file.Add('I', "xIyz");
    // 3 is offset 2 plus 1. The slot is the home of "yz", so a lookup would find that word; only
    // comparing slots with the places where entries start reveals the fault.
    file.slots[home("yz")] = 3;
    file.words = 2;
    file.ignore = 2;
    rows.push_back({"a slot into the middle of an entry", file});
  }
  {
    HandFile file;
    file.slots.assign(251, 0);
    file.Add('I', "cat");
    file.slots[elsewhere(file, "cat")] = file.slots[home("cat")];
    file.words = 2;
    file.ignore = 2;
    rows.push_back({"two slots share one entry", file});
  }
  {
    HandFile file;
    file.slots.assign(251, 0);
    file.Add('I', "cat");
    const std::int32_t value = file.slots[home("cat")];
    // A 0 in the home slot ends the lookup of "cat" at its first step, although the entry is still
    // in the pool and counted.
    file.slots[home("cat")] = 0;
    file.slots[elsewhere(file, "cat")] = value;
    rows.push_back({"an entry the lookup cannot reach", file});
  }
  {
    // Two live entries of one text: the lookup stops at the first.
    HandFile file;
    file.slots.assign(251, 0);
    file.Add('I', "cat");
    const std::size_t first = home("cat");
    file.pool += std::string("Ecat") + '\0';
    // The value 6 is offset 5, just after "Icat" and its NUL, plus 1. It goes where the probe for
    // "cat" looks second, so the slot itself is well placed and only the repeated text is wrong.
    file.slots[(first + static_cast<std::size_t>(HashStep(static_cast<std::int32_t>(first)))) %
               251] = 6;
    file.words = 2;
    file.exclude = 1;
    rows.push_back({"a text twice among live entries", file});
  }
  {
    HandFile file;
    file.slots.assign(251, 0);
    file.Add('I', "cat");
    // No slot points at these bytes and the counts still agree, so the fault shows only when the
    // pool is walked entry by entry: X is none of the types I, E and A.
    file.pool += std::string("Xdead") + '\0';
    rows.push_back({"a pool that is no sequence of entries", file});
  }
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string bytes = row.file.Bytes();
    WriteFileBytes(Path(), bytes);
    {
      TCustomDictionary dictionary;
      dictionary.SetFilename(Path());
      // Loading is asked for outright, so that Damaged can be checked before any lookup or add.
      dictionary.SetLoaded(true);
      EXPECT_TRUE(dictionary.Damaged());
      EXPECT_EQ(dictionary.WordCount(), 0);
      EXPECT_TRUE(dictionary.AddIgnore("dog"));
      dictionary.Flush();
    }
    // Kept aside, not overwritten.
    EXPECT_EQ(ReadFileBytes(Path("user.adu.damaged1")), bytes);
    // Without this the next row's bytes would go to "user.adu.damaged2" and the check above would
    // read the previous row's.
    std::filesystem::remove(Path("user.adu.damaged1"));
  }
}

// The checks pass every file the dictionary writes itself: probe chains, removed entries and
// a grown table included.
TEST_F(CustomDictionaryTest, AFileWithCollisionsAndRemovalsReadsBackSound) {
  std::vector<std::string> words;
  // 400 different words are far beyond the 63 that first enlarge the table.
  for (int i = 0; i < 400; ++i) words.push_back("w" + std::to_string(i * 7919));
  {
    TCustomDictionary dictionary;
    dictionary.SetFilename(Path());
    for (const std::string& word : words) ASSERT_TRUE(dictionary.AddIgnore(word));
    // Indexes 0, 3, 6 and so on up to 399 are removed, 134 words in all, which leaves removed
    // marks among the live slots.
    for (std::size_t i = 0; i < words.size(); i += 3) ASSERT_TRUE(dictionary.RemoveIgnore(words[i]));
    ASSERT_TRUE(dictionary.AddAutoCorrect("teh", "the"));
  }
  TCustomDictionary reread;
  reread.SetFilename(Path());
  reread.SetLoaded(true);
  EXPECT_FALSE(reread.Damaged());
  for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(reread.IsIgnored(words[i]), i % 3 != 0);
  std::string replacement;
  EXPECT_TRUE(reread.GetAutoCorrect("teh", replacement));
}

TEST_F(CustomDictionaryTest, TwoWritersOfOneFileKeepBothSidesWords) {
  {
    TCustomDictionary seed;
    seed.SetFilename(Path());
    seed.AddIgnore("shared");
    seed.AddIgnore("dropped");
  }
  TCustomDictionary first;
  TCustomDictionary second;
  first.SetFilename(Path());
  second.SetFilename(Path());
  // These lookups make both dictionaries read the file while it is still the seed's, so the second
  // one's copy is out of date once the first has saved.
  ASSERT_TRUE(first.IsIgnored("shared"));
  ASSERT_TRUE(second.IsIgnored("shared"));

  first.AddIgnore("alpha");
  first.AddAutoCorrect("teh", "the");
  first.Flush();
  second.AddIgnore("beta");
  // The file still holds "dropped" when the second writer saves. Simply uniting the two word lists
  // would bring it back, so the merge has to carry removals as well as additions.
  second.RemoveIgnore("dropped");
  second.Flush();  // the file changed since it was read: merged, not overwritten

  TCustomDictionary reread;
  reread.SetFilename(Path());
  for (const char* word : {"shared", "alpha", "beta"}) EXPECT_TRUE(reread.IsIgnored(word)) << word;
  EXPECT_FALSE(reread.IsIgnored("dropped"));
  std::string replacement;
  EXPECT_TRUE(reread.GetAutoCorrect("teh", replacement));
  EXPECT_EQ(replacement, "the");
  EXPECT_FALSE(second.Modified());
}

TEST_F(CustomDictionaryTest, ListsWordsInSlotOrder) {
  TCustomDictionary dictionary;
  const std::vector<std::string> words = {"delta", "alpha", "echo", "bravo", "charlie"};
  std::map<std::int32_t, std::string> by_slot;
  for (const std::string& word : words) {
    ASSERT_TRUE(dictionary.AddIgnore(word));
    by_slot[HashText(word, 251)] = word;
  }
  // If two words shared a home slot, the map would lose one and the other would sit elsewhere in
  // the table. Five words are too few to enlarge it, so 251 is the right size to hash with.
  ASSERT_EQ(by_slot.size(), words.size());
  std::vector<std::string> listed;
  for (int i = 0; i < dictionary.GetIgnoreCount(); ++i) listed.push_back(dictionary.GetIgnoreWord(i));
  std::vector<std::string> expected;
  for (const auto& [slot, word] : by_slot) expected.push_back(word);
  EXPECT_EQ(listed, expected);
  // An index past the last word gives an empty string.
  EXPECT_EQ(dictionary.GetIgnoreWord(99), "");
}

TEST_F(CustomDictionaryTest, ClearEmptiesWithoutMarkingModified) {
  TCustomDictionary dictionary;
  dictionary.SetFilename(Path());
  dictionary.AddIgnore("one");
  dictionary.Flush();
  dictionary.Clear();
  EXPECT_FALSE(dictionary.IsIgnored("one"));
  EXPECT_FALSE(dictionary.Modified());
  // SaveAs writes even though nothing is marked as modified, and the copy shows that Clear really
  // emptied the dictionary.
  dictionary.SaveAs(Path("copy.adu"));
  TCustomDictionary copy;
  copy.SetFilename(Path("copy.adu"));
  EXPECT_EQ(copy.WordCount(), 0);
}

}  // namespace
}  // namespace spell
