// Opening the clip database: a new database's tables and indexes, a second start, old layouts
// upgraded field by field with their rows, and a connection that fails.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "clip_store_fixture.h"

namespace clipstore {
namespace {

// Starts the store on a missing, new, current or old database and checks the resulting tables,
// rows, files and host messages. Two Described overloads turn a live table and a field
// specification into the same text form, so layouts can be compared as lists of strings. Old
// databases are made with CreateOldTable before Start, since the upgrade happens while the store
// opens. File contents are read only after DatabaseShutdown, when the engine has finished with
// them.
std::vector<std::uint8_t> FileBytes(const std::string& path) {
  // Binary mode keeps line-ending translation out of the comparison. A file that cannot be opened
  // gives an empty vector and no error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table's field definitions as "Name type size required".
std::vector<std::string> Described(dbc::TLEDRATable& table) {
  // The definitions are cleared and read again, so the result describes the table as it is now and
  // not a list cached before an upgrade.
  table.TableFieldDefs().Clear();
  table.UpdateDefinitions();
  std::vector<std::string> described;
  const dbc::TLEDRAFieldDefs& defs = table.TableFieldDefs();
  for (int i = 0; i < defs.Count(); ++i) {
    described.push_back(defs[i].Name + " " + std::to_string(defs[i].DataType()) + " " +
                        std::to_string(defs[i].Size()) + (defs[i].Required() ? " required" : ""));
  }
  return described;
}

std::vector<std::string> Described(std::span<const FieldSpec> fields) {
  std::vector<std::string> described;
  for (const FieldSpec& field : fields) {
    // The text has to be built exactly as in the table overload, with type and size as numbers and
    // the suffix only for required fields, or equal layouts would compare as different.
    described.push_back(std::string(field.name) + " " + std::to_string(field.type) + " " +
                        std::to_string(field.size) + (field.required ? " required" : ""));
  }
  return described;
}

using ClipSchemaTest = ClipStoreTest;

TEST_F(ClipSchemaTest, NewDatabaseHasExactlyTheFieldsAndIndexes) {
  Start();
  ClipStore& store = Store();
  ASSERT_TRUE(store.DatabaseEngineActive());
  EXPECT_TRUE(store.TableClips.Active());
  EXPECT_TRUE(store.TableGroups.Active());
  EXPECT_TRUE(host_.information.empty());
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_TRUE(host_.exits.empty());
  // The lists are compared in order, so a new table must have the specified fields in the
  // specified sequence, with nothing extra.
  EXPECT_EQ(Described(store.TableClips), Described(ClipTableFields()));
  EXPECT_EQ(Described(store.TableGroups), Described(GroupTableFields()));

  for (const IndexSpec& index : ClipStoreIndexes()) {
    dbc::TLEDRATable& table = index.clip_table ? store.TableClips : store.TableGroups;
    SCOPED_TRACE(table.TableName() + "." + index.name);
    table.IndexDefs().Clear();
    table.UpdateDefinitions();
    // The engine keeps the primary index without its name.
    const dbc::TLEDRAIndexDef* def = (index.options & dbc::ixPrimary) != 0
                                         ? &table.IndexDefs()[0]
                                         : table.IndexDefs().FindDef(index.name);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->Fields(), index.field);
    // Only the primary and unique bits are compared; other option bits the engine may report are
    // masked out.
    EXPECT_EQ(def->Options() & (dbc::ixPrimary | dbc::ixUnique), index.options);
  }
  // ByIndex took the primary's place: one primary index per table.
  EXPECT_EQ(store.TableClips.IndexDefs().Count(), 7);
  EXPECT_EQ(store.TableGroups.IndexDefs().Count(), 2);
  store.TableGroups.SetIndexName("ByParentId");
  EXPECT_EQ(store.TableGroups.IndexDefs()[0].DisplayName(), "<Primary>");
  const std::vector<std::string> ids = Column(store.TableGroups, "Index");
  ASSERT_FALSE(ids.empty());
  // The ids must run 1, 2, 3 and so on without a gap. The check for an empty list comes first
  // because this loop would pass with no rows at all.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], std::to_string(i + 1));
}

// Takes a copy of the clip table's files between two runs and compares it after the second. The
// group table is compared by titles only, since its built-in rows may be rewritten at a start.
TEST_F(ClipSchemaTest, SecondStartKeepsRowsAndTheClipTableFiles) {
  Start();
  Store().TableClips.Append();
  Store().TableClips.FieldByName("Title").SetAsString("kept");
  for (const char* name : {"CreationDateTime", "ModificationDateTime", "ViewDateTime",
                           "MarkDateTime", "DueDateTime"}) {
    // Fixed dates keep the row independent of the time at which the test runs.
    Store().TableClips.FieldByName(name).SetAsDateTime(45000);
  }
  Store().TableClips.Post();
  const std::vector<std::string> groups = Column(Store().TableGroups, "Title");
  // The shutdown has to come before the files are read, so that the posted row is on disk and the
  // engine no longer holds them.
  Store().DatabaseShutdown();
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const char* extension : {".dat", ".idx", ".blb"}) {
    files[extension] = FileBytes(DatabaseFolder() + "/ClipTable" + extension);
  }

  Restart();
  // The upgrade notice goes to this list, so an empty list means that the second start saw nothing
  // to upgrade.
  EXPECT_TRUE(host_.information.empty());
  EXPECT_EQ(Column(Store().TableGroups, "Title"), groups);
  EXPECT_EQ(Column(Store().TableClips, "Title"), std::vector<std::string>{"kept"});
  Store().DatabaseShutdown();
  for (const auto& [extension, bytes] : files) {
    SCOPED_TRACE(extension);
    // Equality byte for byte means that opening and closing an up-to-date table must not write to
    // it, not even to its header.
    EXPECT_EQ(FileBytes(DatabaseFolder() + "/ClipTable" + extension), bytes);
  }
}

TEST_F(ClipSchemaTest, ShutdownPostsTheClipBeingEdited) {
  Store().DatabaseShutdown();  // never opened: nothing happens
  EXPECT_FALSE(Store().DatabaseEngineActive());
  Start();
  AddClip({.title = "before"});
  Store().TableClips.Edit();
  Store().TableClips.FieldByName("Title").SetAsString("after");
  // The edit is still open here, with no Post in the test; the new title survives only because the
  // shutdown posts it.
  Restart();
  EXPECT_EQ(Column(Store().TableClips, "Title"), std::vector<std::string>{"after"});
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(ClipSchemaTest, OldClipTableIsUpgradedWithItsRows) {
  // An early layout: no WindowTitle, a short excerpt, and nothing from FileList on.
  const std::vector<FieldSpec> old_layout =
      Layout(ClipTableFields(),
             {"WindowTitle", "FileList", "FileCount", "HashText", "ClipBlobInfo", "ClipBlob",
              "Formats", "BlobSize"},
             {{"ExcerptText", 100}});
  // The first excerpt fills the old width of 100 exactly, so any cut made while the field is
  // widened to 255 would show in the row comparison below.
  CreateOldTable(kClipTableName, old_layout,
                 {{{"Title", "first"}, {"ExcerptText", std::string(100, 'x')}, {"ParentId", "4"}},
                  {{"Title", "second"}, {"ExcerptText", "short"}, {"ParentId", "3"}}});
  Start();
  ClipStore& store = Store();
  ASSERT_TRUE(store.TableClips.Active());
  // Exactly one notice is expected, although many fields are added.
  EXPECT_EQ(host_.information,
            std::vector<std::string>{"Quillvane|Updating database, please wait.."});
  const std::vector<std::string> fields = Described(store.TableClips);
  std::vector<std::string> expected = Described(ClipTableFields());
  // The upgrade appends the missing fields, ExtendedData with FileList.
  for (const char* name : {"WindowTitle", "FileCount", "FileList", "ExtendedData", "HashText",
                           "ClipBlobInfo", "ClipBlob", "Formats", "BlobSize"}) {
    EXPECT_NE(store.TableClips.TableFieldDefs().FindDef(name), nullptr) << name;
  }
  // The one extra field is ExtendedData, which the current specification does not list. The
  // upgraded table therefore cannot equal the specification, and the test checks names and the
  // count instead.
  EXPECT_EQ(fields.size(), expected.size() + 1);
  EXPECT_EQ(store.TableClips.TableFieldDefs().Find("ExcerptText").Size(), 255);
  EXPECT_EQ(Column(store.TableClips, "Title"), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Column(store.TableClips, "ExcerptText"),
            (std::vector<std::string>{std::string(100, 'x'), "short"}));
  EXPECT_EQ(Column(store.TableClips, "ParentId"), (std::vector<std::string>{"4", "3"}));
  // The streamed part is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(host_.errors.empty()) << host_.errors.front();
}

// ExtendedData comes only along with a missing FileList. This table lacks just WindowTitle, so it
// is upgraded, as the new WindowTitle shows, but does not get the extra field.
TEST_F(ClipSchemaTest, TableWithFileListNeverGetsExtendedData) {
  CreateOldTable(kClipTableName, Layout(ClipTableFields(), {"WindowTitle"}), {{{"Title", "a"}}});
  Start();
  EXPECT_NE(Store().TableClips.TableFieldDefs().FindDef("WindowTitle"), nullptr);
  EXPECT_EQ(Store().TableClips.TableFieldDefs().FindDef("ExtendedData"), nullptr);
  EXPECT_EQ(Column(Store().TableClips, "Title"), std::vector<std::string>{"a"});
}

// Upgrades an old group table twice with different aging settings. Values above 7 days are brought
// down to 7 and smaller ones stay: 365 and 90 become 7 and 7, while 5 and 3 are kept.
TEST_F(ClipSchemaTest, OldGroupTableGetsTheMemoFilterAndTighterAging) {
  struct Case {
    const char* name;
    std::int64_t move_days, recycle_days, want_move, want_recycle;
  };
  for (const Case& row : {Case{"long", 365, 90, 7, 7}, Case{"short", 5, 3, 5, 3}}) {
    SCOPED_TRACE(row.name);
    testing_support::TempDir other;
    // Each case gets its own folder, because the first one leaves an upgraded table behind and the
    // second would find nothing to do.
    config_dir_ = other / "config/";
    std::filesystem::create_directories(config_dir_ + "Database");
    store_.reset();
    // A new host drops the messages and settings of the previous case, so the numbers have to be
    // set after this line and before Start.
    host_ = RecordingHost();
    host_.numbers = {{"acNumberEditMoveOldToRecycleDays", row.move_days},
                     {"acNumberEditRecycleDays", row.recycle_days}};
    CreateOldTable(kGroupTableName,
                   Layout(GroupTableFields(), {"VirtualFilterStringM", "HotkeyId"}),
                   {{{"Title", "Mine"}, {"ParentId", "1"}, {"VirtualFilterString", "IsFavorite=true"}},
                    {{"Title", "Plain"}, {"ParentId", "1"}}});
    Start();
    ClipStore& store = Store();
    ASSERT_TRUE(store.TableGroups.Active());
    EXPECT_TRUE(host_.messages.empty());
    EXPECT_NE(store.TableGroups.TableFieldDefs().FindDef("HotkeyId"), nullptr);
    ASSERT_TRUE(store.TableGroups.Locate("Title", classlib::TVariant(std::string("Mine")), 0));
    // The upgrade copies the old filter text into the new memo field. A row without a filter keeps
    // NULL there, not an empty string.
    EXPECT_EQ(store.TableGroups.FieldByName("VirtualFilterStringM").AsString(), "IsFavorite=true");
    ASSERT_TRUE(store.TableGroups.Locate("Title", classlib::TVariant(std::string("Plain")), 0));
    EXPECT_TRUE(store.TableGroups.FieldByName("VirtualFilterStringM").IsNull());
    EXPECT_EQ(host_.numbers["acNumberEditMoveOldToRecycleDays"], row.want_move);
    EXPECT_EQ(host_.numbers["acNumberEditRecycleDays"], row.want_recycle);
    // The boxes are ticked in both cases, even where the day counts were low enough to stay.
    for (const char* box : {"CheckBoxMoveOldDays", "CheckBoxMoveOldRecyle", "CheckBoxRecycleDays"}) {
      EXPECT_TRUE(host_.checks[box]) << box;
    }
    // The store is closed and dropped while the folder still exists, since the temporary directory
    // object ends with this pass of the loop.
    store_->DatabaseShutdown();
    store_.reset();
  }
}

// Without its folder the database cannot be connected. The host only records the exit code, so the
// test runs on and can check that there was one message box, one exit with -1, no logged error and
// no open clip table.
TEST_F(ClipSchemaTest, FailedConnectionShowsTheBoxAndExits) {
  std::filesystem::remove_all(DatabaseFolder());
  Start();
  EXPECT_EQ(host_.messages,
            std::vector<std::string>{"ERROR: Unable to connect to database - is program already "
                                     "running in the tray?\r\n\r\nExiting."});
  EXPECT_EQ(host_.exits, std::vector<int>{-1});
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_FALSE(Store().TableClips.Active());
}

}  // namespace
}  // namespace clipstore
