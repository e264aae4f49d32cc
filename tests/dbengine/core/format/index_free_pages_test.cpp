// The free-page list of an index file on disk: pages are taken from its head or added at the
// end, freed pages are taken again last freed first, also after the file was reopened.
#include <gtest/gtest.h>

#include "dbengine/core/format/index_page.h"
#include "index_file_fixture.h"

namespace dbe {
namespace {

class IndexFreePagesTest : public IndexFileOnDisk {
 protected:
  void SetUp() override {
    Create(DefaultPrimaryIndexDescriptor(), {Index("ByTitle", {1}, 26, false)});
  }

  // Takes a page for the index, checks what it was cleared for and releases it.
  std::int32_t Take(std::uint8_t index) {
    TPage* page = nullptr;
    EXPECT_TRUE(file_.TakeFreePage(nullptr, index, page));
    if (page == nullptr) return 0;
    EXPECT_TRUE(page->Modified);
    EXPECT_EQ(page->EntryCount(), 0);
    EXPECT_EQ(page->NextPage(), 0);
    EXPECT_EQ(page->Format().KeyLength, file_.GetIndexDescriptor(index).KeySize);
    const std::int32_t number = page->Number;
    file_.ReleaseBuffer(page);
    return number;
  }

  // A leaf of ByTitle holding one entry goes back on the list.
  void Free(std::int32_t number) {
    TBuffer* buffer = nullptr;
    ASSERT_TRUE(file_.GetBuffer(nullptr, 1, number, false, 0, buffer));
    auto* page = static_cast<TPage*>(buffer);
    page->SetPageType(kLeafPage);
    page->SetEntryCount(1);
    file_.PutFreePage(*page);
    EXPECT_EQ(page->EntryCount(), 0);
    file_.ReleaseBuffer(page);
  }

  std::int32_t LinkOf(std::int32_t number) {
    TBuffer* buffer = nullptr;
    EXPECT_TRUE(file_.GetBuffer(nullptr, 1, number, false, 0, buffer));
    const std::int32_t link = static_cast<TPage*>(buffer)->NextPage();
    file_.ReleaseBuffer(buffer);
    return link;
  }
};

TEST_F(IndexFreePagesTest, FreedPagesAreTakenAgainLastFreedFirst) {
  EXPECT_EQ(Take(1), 1);  // the list is empty: new pages at the end
  EXPECT_EQ(Take(1), 2);
  EXPECT_EQ(Take(kTextIndexEntry), 3);
  EXPECT_EQ(file_.Header().NextPage, 4);
  EXPECT_EQ(file_.GetSize(), kIndexPagesOffset);  // nothing written yet

  Free(2);
  Free(1);
  EXPECT_EQ(file_.Header().FirstFreePage, 1);
  EXPECT_EQ(LinkOf(1), 2);
  EXPECT_EQ(LinkOf(2), 0);  // freed while the list was empty

  WriteAll();
  EXPECT_EQ(file_.GetSize(), kIndexPagesOffset + 3 * 1024);
  Reopen();
  file_.FieldDefinitions = &fields_;
  EXPECT_TRUE(file_.VerifyHeader(nullptr));
  EXPECT_EQ(file_.GetFreePage(), 1);

  EXPECT_EQ(Take(0), 1);
  EXPECT_EQ(file_.GetFreePage(), 2);
  EXPECT_EQ(Take(1), 2);
  EXPECT_EQ(file_.Header().FirstFreePage, 0);
  EXPECT_EQ(Take(1), 4);
  EXPECT_EQ(file_.Header().NextPage, 5);
}

TEST_F(IndexFreePagesTest, APageFreedAndTakenBeforeAFlushIsWrittenOnce) {
  ASSERT_EQ(Take(1), 1);
  WriteAll();
  Free(1);
  EXPECT_EQ(file_.DirtyCount(), 1);
  EXPECT_EQ(Take(1), 1);
  EXPECT_EQ(file_.DirtyCount(), 1);
  EXPECT_TRUE(file_.FlushBuffers());
  EXPECT_EQ(file_.DirtyCount(), 0);
}

TEST_F(IndexFreePagesTest, ALinkToNoPageIsRefusedAndLeavesTheList) {
  ASSERT_EQ(Take(1), 1);
  Free(1);
  TBuffer* buffer = nullptr;
  ASSERT_TRUE(file_.GetBuffer(nullptr, 1, 1, false, 0, buffer));
  static_cast<TPage*>(buffer)->SetNextPage(99);
  file_.ReleaseBuffer(buffer);

  TPage* page = nullptr;
  EXPECT_EQ(CodeOf([&] { file_.TakeFreePage(nullptr, 1, page); }), LEDRA_INDEXCORRUPT);
  EXPECT_EQ(page, nullptr);
  EXPECT_EQ(file_.Header().FirstFreePage, 1);
  EXPECT_EQ(file_.FindCached(1)->PinCount, 0);
}

}  // namespace
}  // namespace dbe
