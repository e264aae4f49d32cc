// A value the dataset cannot read (a damaged table's BLOB cut short) does not stop the grid: the
// cell shows the unreadable mark, the rest of its row and page read as before, and the owner
// hears of it once per record and field through OnReadError, however often the page is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_data_set.h"
#include "platform/classlib/data_source.h"
#include "platform/classlib/database_error.h"
#include "platform/classlib/db_grid.h"
#include "platform/classlib/field.h"

namespace classlib {
namespace {

// The Text of record 3 cannot be read.
class DamagedDataSet : public classlib_test::MemoryDataSet {
 public:
  using MemoryDataSet::MemoryDataSet;

  bool GetFieldData(const TField& field, std::span<std::uint8_t> buffer) override {
    if (field.FieldName() == "Text" && RecNo() == 3) throw EDatabaseError("cannot read Text");
    return MemoryDataSet::GetFieldData(field, buffer);
  }
};

struct Report {
  int row;
  std::string field;
  std::string message;
  bool operator==(const Report&) const = default;
};

class DBGridReadErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_set_.Open();
    for (int i = 1; i <= 5; ++i) {
      data_set_.Append();
      data_set_.FieldByName("Title").SetAsString("title " + std::to_string(i));
      data_set_.FieldByName("Text").SetAsString("text " + std::to_string(i));
      data_set_.Post();
    }
    source_.SetDataSet(&data_set_);
    grid_.SetColumns({{"Title", "Title"}, {"Text", "Text"}});
    grid_.SetDataSource(&source_);
    grid_.OnReadError = [this](TDBGrid&, int row, const std::string& field,
                               const std::string& message) {
      reports_.push_back({row, field, message});
    };
  }

  DamagedDataSet data_set_{{{"Title", ftString, 20}, {"Text", ftString, 20}}};
  TDataSource source_;
  TDBGrid grid_{"grid"};
  std::vector<Report> reports_;
};

TEST_F(DBGridReadErrorTest, TheUnreadableCellIsMarkedAndTheOtherCellsRead) {
  EXPECT_EQ(grid_.CellText(2, 1), TDBGrid::kUnreadableCell);
  EXPECT_EQ(grid_.CellText(2, 0), "title 3");
  EXPECT_EQ(grid_.CellText(1, 1), "text 2");
  EXPECT_EQ(grid_.CellText(4, 1), "text 5");
  EXPECT_EQ(grid_.RowCount(), 5);
  EXPECT_EQ(reports_, (std::vector<Report>{{2, "Text", "cannot read Text"}}));
}

TEST_F(DBGridReadErrorTest, APageReadAgainReportsTheSameFailureNoMore) {
  EXPECT_EQ(grid_.CellText(2, 1), TDBGrid::kUnreadableCell);
  grid_.Reload();
  EXPECT_EQ(grid_.CellText(2, 1), TDBGrid::kUnreadableCell);
  EXPECT_EQ(grid_.PagesRead(), 2u);
  EXPECT_EQ(reports_.size(), 1u);
}

}  // namespace
}  // namespace classlib
