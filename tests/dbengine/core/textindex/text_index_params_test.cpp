// The text index's parameters in the index file: their byte stream (golden bytes), the chain of
// pages a long stop-word list needs, what a new table stores, and refused chains.
#include "dbengine/core/textindex/text_index_params.h"

#include <gtest/gtest.h>

#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/base/locale_string_list.h"
#include "dbengine/core/btree/index_page_handle.h"
#include "dbengine/core/engine/text_index_words.h"
#include "dbengine/core/format/index_file.h"
#include "dbengine/core/values/value_bytes.h"
#include "disk_directory_fixture.h"
#include "error_code_of.h"

namespace dbe {
namespace text_index_params_test {

using Bytes = std::vector<std::uint8_t>;

// Creates "Clips" with known parameters and opens it again, so that a test can compare the stored
// pages with the values given here.
class TextIndexParamsTest : public DiskDirectoryTest {
 protected:
  TextIndexParamsTest() {
    TTableDefinition definition = TestTableDefinition();
    // Small pages make the 200-word list below need a chain: its words take 2090 bytes and their
    // lengths another 800, against 1024 bytes a page.
    definition.IndexPageSize = 1024;
    TTextIndexParams given;
    given.StopWords = {"ab", "c"};
    given.SpaceChars.set(' ');
    given.IncludeChars.set('A');
    given.IncludeChars.set(255);
    cursor_.SetTableName("Clips");
    cursor_.Exclusive = true;
    cursor_.CreateTable(definition, false, false, given);
    cursor_.Open("Clips", true);
  }

  TIndexFile& File() { return cursor_.Table()->IndexFile(); }
  // The entry's data root page is the head of the parameter chain; the handle returned is a
  // temporary unless the caller keeps it.
  TIndexPageHandle FirstPage() {
    return TIndexPageHandle(File(), kTextIndexEntry, File().GetDataRootPage(kTextIndexEntry));
  }

  TDataCursor cursor_{directory_};
};

TEST_F(TextIndexParamsTest, ANewTableStoresItsParametersAsTheStreamGives) {
  TIndexPageHandle page = FirstPage();
  EXPECT_EQ(page->PageType(), kParameterPage);
  // Little-endian counts precede what they count: 2 words, length 2 and "ab", length 1 and "c",
  // then 32 as the byte size of the first character set, which starts at offset 19.
  Bytes expected = {2, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 'c', 32, 0, 0, 0};
  Bytes space(32, 0);
  space[4] = 0x01;  // ' ' is 32: byte 4, bit 0
  expected.insert(expected.end(), space.begin(), space.end());
  expected.insert(expected.end(), {32, 0, 0, 0});
  Bytes include(32, 0);
  include[8] = 0x02;   // 'A' is 65: byte 8, bit 1
  include[31] = 0x80;  // 255: byte 31, bit 7
  expected.insert(expected.end(), include.begin(), include.end());
  EXPECT_EQ(Bytes(page->Data(), page->Data() + expected.size()), expected);
  EXPECT_EQ(cursor_.GetTextIndexParams().StopWords, (std::vector<std::string>{"ab", "c"}));
}

TEST_F(TextIndexParamsTest, ALongListRunsOnToMorePagesWithEachWordWhole) {
  TTextIndexParams many = cursor_.GetTextIndexParams();
  many.StopWords.clear();
  for (int i = 0; i < 200; ++i) many.StopWords.push_back("stopword" + std::to_string(i));
  cursor_.SetTextIndexParams(many);
  // Closing and opening again makes the comparison cover what the table keeps, through the cursor
  // and through a direct read of the index file.
  cursor_.Close();
  cursor_.Open("Clips", true);
  EXPECT_NE(FirstPage()->NextPage(), 0);
  EXPECT_EQ(cursor_.GetTextIndexParams(), many);
  EXPECT_EQ(ReadTextIndexParams(File()), many);
}

TEST_F(TextIndexParamsTest, ATableWithoutAChainHasTheEngineDefaults) {
  cursor_.Close();
  TDataCursor other(directory_);
  other.SetTableName("Plain");
  other.Exclusive = true;
  // No parameters are passed here, unlike in the fixture, so the cursor has to answer with the
  // engine's own stop words and character sets.
  other.CreateTable(TestTableDefinition(), false, true);
  TTextIndexParams defaults;
  TLocaleStringList words;
  TTextIndexWords::GetTextIndexDefaults(words, defaults.SpaceChars, defaults.IncludeChars);
  for (std::int32_t i = 0; i < words.Count(); ++i) defaults.StopWords.push_back(words.Strings(i));
  EXPECT_EQ(other.GetTextIndexParams(), defaults);
}

TEST_F(TextIndexParamsTest, ADamagedChainIsCorruption) {
  struct Case {
    const char* name;
    // Offsets into the fixture's stream: 0 is the word count, 4 the length of "ab", and 15 the
    // size of the first set (4 + 4 + 2 + 4 + 1).
    std::size_t offset;
    std::int32_t value;
  } cases[] = {
      {"negative count", 0, -1},
      {"word longer than a page", 4, 5000},
      {"set of 31 bytes", 15, 31},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Bytes saved;
    {
      TIndexPageHandle page = FirstPage();
      // 64 bytes cover each damaged offset, so copying them back leaves just one fault per case.
      // The inner block ends this handle before the chain is read.
      saved.assign(page->Data(), page->Data() + 64);
      WriteInt32LE(row.value, std::span(page->Data() + row.offset, 4));
    }
    EXPECT_EQ(CodeOf([&] { ReadTextIndexParams(File()); }), LEDRA_INDEXCORRUPT);
    TIndexPageHandle page = FirstPage();
    std::copy(saved.begin(), saved.end(), page->Data());
  }
  // A page of another kind at the chain's head.
  FirstPage()->SetPageType(kLeafPage);
  // The data bytes are restored by now, so the page type alone must cause the refusal.
  EXPECT_EQ(CodeOf([&] { ReadTextIndexParams(File()); }), LEDRA_INDEXCORRUPT);
}

}  // namespace text_index_params_test
}  // namespace dbe
