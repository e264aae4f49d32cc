// Data sources and links over the in-memory dataset: state and data events, the field change,
// pending values written at post, disabled controls, circular links.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "memory_data_set.h"

namespace classlib_test {
namespace {

using namespace classlib;

// Writes down each notification the link receives, as text and in order of arrival, so that a test
// can compare whole sequences.
class RecordingLink : public TDataLink {
 public:
  std::vector<std::string> log;
  std::string pending;  // written into Title at UpdateData when not empty

 protected:
  void ActiveChanged() override { log.push_back(Active() ? "active" : "inactive"); }
  void EditingChanged() override { log.push_back(Editing() ? "editing" : "not editing"); }
  void DataSetChanged() override { log.push_back("changed"); }
  void DataSetScrolled(int distance) override { log.push_back("scrolled " + std::to_string(distance)); }
  // A null field means that no single field is named, which the log shows as "-".
  void RecordChanged(TField* field) override {
    log.push_back("record " + (field != nullptr ? field->FieldName() : std::string("-")));
  }
  // Called during Post, before the dataset leaves its edit state, so a value written here still
  // goes into the row being posted.
  void UpdateData() override {
    log.push_back("update");
    if (!pending.empty()) DataSet()->FieldByName("Title").SetAsString(pending);
  }
};

class DataSourceTest : public ::testing::Test {
 protected:
  // Chains dataset, source and link while the dataset is still closed, so that the tests also see
  // the notifications of Open.
  DataSourceTest() : data_set({{"Index", ftInteger}, {"Title", ftString, 20}}) {
    source.SetDataSet(&data_set);
    link.SetDataSource(&source);
    source.OnStateChange = [this](TDataSource& s) {
      states.push_back(s.State());
    };
    source.OnDataChange = [this](TDataSource&, TField* field) {
      data_changes.push_back(field != nullptr ? field->FieldName() : "-");
    };
  }

  MemoryDataSet data_set;
  TDataSource source;
  RecordingLink link;
  std::vector<TDataSetState> states;
  std::vector<std::string> data_changes;
};

// One run seen from three sides: the source's state changes, its data changes and the link's log.
// Each Post asks for pending values first ("update"), then reports the end of editing and the
// change.
TEST_F(DataSourceTest, StateAndDataEventsFollowTheDataSet) {
  data_set.Open();
  data_set.Append();
  data_set.FieldByName("Title").SetAsString("a");
  data_set.Post();
  data_set.Append();
  data_set.FieldByName("Title").SetAsString("b");
  data_set.Post();
  data_set.First();
  data_set.Next();
  data_set.Close();
  EXPECT_EQ(states, (std::vector<TDataSetState>{dsBrowse, dsInsert, dsBrowse, dsInsert, dsBrowse,
                                                dsInactive}));
  EXPECT_EQ(link.log,
            (std::vector<std::string>{"active", "changed", "editing", "changed", "record Title",
                                      "update", "not editing", "changed", "editing", "changed",
                                      "record Title", "update", "not editing", "changed",
                                      "changed", "scrolled 1", "inactive"}));
  // Open, Append, Post, First and Next each give one entry without a field, and a field write
  // gives the field's name. Close adds none, which makes nine.
  EXPECT_EQ(data_changes, (std::vector<std::string>{"-", "-", "Title", "-", "-", "Title", "-",
                                                    "-", "-"}));
}

TEST_F(DataSourceTest, LinksWritePendingValuesAtPost) {
  data_set.Open();
  data_set.Append();
  link.pending = "from the control";
  data_set.Post();
  EXPECT_EQ(data_set.FieldByName("Title").AsString(), "from the control");
}

TEST_F(DataSourceTest, DisabledControlsHearOneChangeAtTheEnd) {
  data_set.Open();
  for (int i = 0; i < 3; ++i) {
    data_set.Append();
    data_set.FieldByName("Index").SetAsInteger(i);
    data_set.Post();
  }
  // Drops the notifications of the three posts above, so the log shows only what happens from
  // DisableControls on.
  link.log.clear();
  data_set.DisableControls();
  data_set.First();
  data_set.Next();
  data_set.Edit();
  data_set.FieldByName("Index").SetAsInteger(9);
  data_set.Post();
  EXPECT_TRUE(link.log.empty());
  // Two moves, an edit and a post were held back; they arrive as a single "changed" without a
  // scroll distance or field name.
  data_set.EnableControls();
  EXPECT_EQ(link.log, (std::vector<std::string>{"changed"}));
}

// The link may start an edit on its own only while the source's AutoEdit is on, as it is by
// default.
TEST_F(DataSourceTest, AutoEditThroughTheLink) {
  data_set.Open();
  data_set.Append();
  data_set.Post();
  EXPECT_TRUE(link.Edit());
  EXPECT_EQ(data_set.State(), dsEdit);
  // Returns to browsing, so the second Edit call would have to start an edit itself and its false
  // result shows the refusal.
  data_set.Cancel();
  source.AutoEdit = false;
  EXPECT_FALSE(link.Edit());
}

// A dataset must not follow itself, be it through another dataset or directly through its own
// source.
TEST_F(DataSourceTest, CircularLinksAreRefused) {
  MemoryDataSet master({{"Index", ftInteger}});
  TDataSource master_source;
  master_source.SetDataSet(&master);
  data_set.SetMasterSource(&master_source);  // data_set follows master
  try {
    master.SetMasterSource(&source);  // master would follow data_set
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Circular data links are not allowed");
  }
  // The shortest circle: source belongs to data_set itself.
  EXPECT_THROW(data_set.SetMasterSource(&source), EDatabaseError);
  // The refused call left no link behind on master.
  EXPECT_EQ(master.GetDataSource(), nullptr);
}

// Dataset, source and link detach from each other when one is destroyed, so none keeps a dangling
// pointer. The dataset goes first, still open, at the end of the block; then the source goes while
// the link lives on.
TEST_F(DataSourceTest, EitherSideMayGoFirst) {
  auto own_source = std::make_unique<TDataSource>();
  {
    MemoryDataSet short_lived({{"Index", ftInteger}});
    own_source->SetDataSet(&short_lived);
    link.SetDataSource(own_source.get());
    short_lived.Open();
  }
  EXPECT_EQ(own_source->DataSet(), nullptr);
  EXPECT_EQ(own_source->State(), dsInactive);
  own_source.reset();
  EXPECT_EQ(link.DataSource(), nullptr);
}

}  // namespace
}  // namespace classlib_test
