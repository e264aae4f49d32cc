/*
 * Builds temporary folders and a clip store over them, then lets tests fill and read its tables
 * directly. The helpers share one lazily made store, so they all act on the same open tables and
 * move the same cursors. The row helpers need those tables open, which Start does; CreateOldTable
 * connects the database itself and can run before it.
 */
#include "clip_store_fixture.h"

#include <filesystem>

#include "platform/classlib/variant.h"

namespace clipstore {

ClipStoreTest::ClipStoreTest() {
  config_dir_ = folder_ / "config/";
  private_dir_ = folder_ / "private/";
  std::filesystem::create_directories(config_dir_ + "Database");
  std::filesystem::create_directories(private_dir_);
}

// Making the store on first use lets a test prepare files or host options beforehand. A reference
// from here dangles once store_ is reset.
ClipStore& ClipStoreTest::Store() {
  if (!store_) store_ = std::make_unique<ClipStore>(host_, private_dir_);
  return *store_;
}

void ClipStoreTest::Restart() {
  if (store_) store_->DatabaseShutdown();
  // Must come before Start, which would otherwise get the existing store back from Store().
  store_.reset();
  Start();
}

void ClipStoreTest::CreateOldTable(const std::string& name, const std::vector<FieldSpec>& fields,
                                   const std::vector<std::map<std::string, std::string>>& rows) {
  ClipStore& store = Store();
  store.LEDRADatabase.SetDirectory(DatabaseFolder());
  store.LEDRADatabase.SetConnected(true);
  dbc::TLEDRATable table;
  table.SetDatabaseName(kDatabaseName);
  table.SetSessionName(kDatabaseName);
  table.SetTableName(name);
  DefineFields(table.TableFieldDefs(), fields);
  table.IndexDefs().Add("", "Index", dbc::ixPrimary | dbc::ixUnique);
  table.CreateTable();
  table.Open();
  for (const auto& row : rows) {
    table.Append();
    for (const auto& [field, value] : row) {
      if (!value.empty()) table.FieldByName(field).SetAsString(value);
    }
    // Runs after the row's own values, so every date field ends up as day 45000, even one the row
    // gave a text for.
    for (const FieldSpec& field : fields) {
      if (field.type == classlib::ftDateTime) {
        table.FieldByName(field.name).SetAsDateTime(classlib::TDateTime(45000));
      }
    }
    table.Post();
  }
  table.Close();
}

std::int32_t ClipStoreTest::AddClip(const Clip& clip) {
  dbc::TLEDRATable& clips = Store().TableClips;
  clips.Append();
  clips.FieldByName("Title").SetAsString(clip.title);
  clips.FieldByName("ParentId").SetAsInteger(clip.parent);
  clips.FieldByName("Protected").SetAsBoolean(clip.is_protected);
  clips.FieldByName("IsFavorite").SetAsBoolean(clip.favorite);
  for (const char* name : {"CreationDateTime", "ViewDateTime", "MarkDateTime", "DueDateTime"}) {
    clips.FieldByName(name).SetAsDateTime(clip.modified);
  }
  clips.FieldByName("ModificationDateTime").SetAsDateTime(clip.modified);
  if (!clip.file_list.empty()) {
    clips.FieldByName("FileList").SetAsString(clip.file_list);
    clips.FieldByName("FileCount").SetAsInteger(1);
  }
  if (!clip.text.empty()) clips.FieldByName("ClipText").SetAsString(clip.text);
  clips.Post();
  // Index is never set here; it is read from the row just posted, which is still the current one.
  return clips.FieldByName("Index").AsInteger();
}

std::int32_t ClipStoreTest::AddGroup(const std::string& title, std::int32_t parent,
                                     bool is_protected) {
  dbc::TLEDRATable& groups = Store().TableGroups;
  groups.Append();
  groups.FieldByName("Title").SetAsString(title);
  groups.FieldByName("ParentId").SetAsInteger(parent);
  groups.FieldByName("Protected").SetAsBoolean(is_protected);
  groups.FieldByName("CreationDateTime").SetAsDateTime(46000);
  groups.FieldByName("ModificationDateTime").SetAsDateTime(46000);
  groups.Post();
  return groups.FieldByName("Index").AsInteger();
}

// The loop needs two steps, because B's Index is known only once B has been appended under A.
std::pair<std::int32_t, std::int32_t> ClipStoreTest::AddGroupCycle() {
  const std::int32_t a = AddGroup("A", 1);
  const std::int32_t b = AddGroup("B", a);
  dbc::TLEDRATable& groups = Store().TableGroups;
  // After the second AddGroup the cursor stands on B; without this move the edit would make B its
  // own parent.
  EXPECT_TRUE(groups.Locate("Index", classlib::TVariant(a), 0));
  groups.Edit();
  groups.FieldByName("ParentId").SetAsInteger(b);
  groups.Post();
  return {a, b};
}

// Leaves the shared clip table at its end and with its index selection changed, so a caller that
// relies on the current row must locate it again.
std::vector<std::string> ClipStoreTest::ClipTitlesIn(std::int32_t group) {
  dbc::TLEDRATable& clips = Store().TableClips;
  clips.SetIndexName("");
  clips.Refresh();
  std::vector<std::string> titles;
  clips.First();
  while (!clips.Eof()) {
    if (clips.FieldByName("ParentId").AsInteger() == group) {
      titles.push_back(clips.FieldByName("Title").AsString());
    }
    clips.Next();
  }
  return titles;
}

// The handler belongs to the current store's query, so call this again after Restart. Texts are
// added before execution, so a statement that then fails is recorded too.
void ClipStoreTest::RecordStatements() {
  Store().LEDRAQueryClips.BeforeExecute = [this](classlib::TComponent&) {
    statements_.push_back(Store().LEDRAQueryClips.SQL().Text());
  };
}

std::vector<FieldSpec> ClipStoreTest::Layout(std::span<const FieldSpec> fields,
                                             const std::vector<std::string>& without,
                                             const std::map<std::string, std::int32_t>& sizes) {
  std::vector<FieldSpec> layout;
  // Each field is copied, so a new size leaves the source layout untouched. A name in both lists
  // is dropped, and names matching no field are ignored.
  for (FieldSpec field : fields) {
    if (std::find(without.begin(), without.end(), field.name) != without.end()) continue;
    if (const auto it = sizes.find(field.name); it != sizes.end()) field.size = it->second;
    layout.push_back(field);
  }
  return layout;
}

// Moves the table's cursor to the end; an empty table gives an empty list.
std::vector<std::string> ClipStoreTest::Column(dbc::TLEDRATable& table, const std::string& field) {
  std::vector<std::string> values;
  table.First();
  while (!table.Eof()) {
    values.push_back(table.FieldByName(field).AsString());
    table.Next();
  }
  return values;
}

}  // namespace clipstore
