// The database-bound dataset as a provider sees it: statements with and without parameters and
// a result set, transactions, record updates through OnUpdateRecord or an SQL update object,
// the update object's back reference, and a designed database moving into the session the
// dataset names before it connects.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "dbengine/components/query_component.h"
#include "dbengine/components/table_component.h"
#include "dbengine/components/update_object.h"
#include "memory_data_set.h"

namespace dbc {
namespace {

// One changed record: per field its old value and, when changed, its new one.
class DeltaDataSet : public classlib_test::MemoryDataSet {
 public:
  // Opened at construction, with fields matching the Title table's. The values come from the two
  // maps, so a test can describe another change by replacing them without touching any record.
  DeltaDataSet()
      : MemoryDataSet({{"Index", classlib::ftInteger}, {"Title", classlib::ftString, 40}}) {
    Open();
  }
  ~DeltaDataSet() override { Close(); }
  classlib::TVariant GetStateFieldValue(classlib::TDataSetState state,
                                        const classlib::TField& field) override {
    // States other than dsOldValue read the new values.
    const auto& values = state == classlib::dsOldValue ? old_values : new_values;
    const auto found = values.find(field.FieldName());
    // An empty variant for a field that is not in the map means unchanged, which lets the caller
    // fall back to the old value.
    return found == values.end() ? classlib::TVariant() : found->second;
  }
  std::map<std::string, classlib::TVariant> old_values, new_values;
};

// A minimal update object: it stores the dataset pointer it is given and returns prepared
// statements per update kind. Apply does nothing, so the changes checked below come from the SQL
// being run by the dataset. A kind without an entry gives an empty list, meaning no statement.
class SqlUpdateObject : public TLEDRASQLUpdateObject {
 public:
  TLEDRADBDataSet* GetDataSet() const override { return data_set_; }
  void SetDataSet(TLEDRADBDataSet* data_set) override { data_set_ = data_set; }
  void Apply(classlib::TUpdateKind) override {}
  std::vector<std::string> GetSQL(classlib::TUpdateKind kind) const override {
    const auto found = sql.find(kind);
    return found == sql.end() ? std::vector<std::string>{} : found->second;
  }
  std::map<classlib::TUpdateKind, std::vector<std::string>> sql;

 private:
  // Not owned. The object itself does nothing to keep it valid; the datasets must reset it when
  // they let go, as a later test checks.
  TLEDRADBDataSet* data_set_ = nullptr;
};

classlib::TVariant Int(std::int32_t value) { return classlib::TVariant(value); }

// Leaves the table component closed, so it does not hold the database and Database() starts out
// null. Tests use that null to see whether a call released the database afterwards.
class ProviderTest : public ComponentTest {
 protected:
  ProviderTest() {
    OpenClipsDatabase(database_);
    CreateTitleTable(database_, "ClipTable", "clip", 5);
    table_.SetDatabaseName("Clips");
    table_.SetTableName("ClipTable");
  }

  TLEDRADatabase database_;
  TLEDRATable table_;
};

TEST_F(ProviderTest, StatementsReturnTheirRowCountAndHandTheDatabaseBack) {
  classlib::TParams params;
  params.Add("t", classlib::ftString).Value = classlib::TVariant("param");
  params.Add("n", classlib::ftInteger).Value = Int(3);
  struct Case {
    const char* sql;
    const classlib::TParams* params;
    int rows;
  };
  const classlib::TParams none;
  // The cases build on one another. Row 1 is gone after the first, so "Index <= 3" in the second
  // hits rows 2 and 3 and gives 2, not 3. The last matches nothing and must return 0 rather than
  // fail.
  const Case cases[] = {
      {"DELETE FROM ClipTable WHERE Index = 1", &none, 1},
      {"UPDATE ClipTable SET Title = :t WHERE Index <= :n", &params, 2},
      {"DELETE FROM ClipTable WHERE Index = 99", &none, 0},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.sql);
    EXPECT_EQ(table_.PSExecuteStatement(row.sql, *row.params, nullptr), row.rows);
    // The table was closed before the call, so the database it took for the statement must be
    // released again.
    EXPECT_EQ(table_.Database(), nullptr);
  }
  EXPECT_EQ(ReadTitles(database_, "ClipTable"),
            (std::vector<std::string>{"param", "param", "clip 4", "clip 5"}));

  std::unique_ptr<classlib::TDataSet> result;
  // Rows 4 and 5 remain above 3, hence 2. For a SELECT the count is that of the result, which the
  // caller receives open and owns.
  EXPECT_EQ(table_.PSExecuteStatement("SELECT * FROM ClipTable WHERE Index > 3", none, &result),
            2);
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(result->Active());
  EXPECT_EQ(result->FieldByName("Title").AsString(), "clip 4");
  // Frees the result set before the table is opened and the failing statement is tried.
  result.reset();

  // A failing statement hands the database back too; a use held before stays.
  table_.Open();
  EXPECT_THROW(table_.PSExecuteStatement("DELETE FROM Missing", none, nullptr),
               classlib::EDatabaseError);
  // The open table holds the database itself, so the failed statement may give back its own use
  // but not this one.
  EXPECT_NE(table_.Database(), nullptr);
  table_.Close();
  EXPECT_EQ(table_.Database(), nullptr);
}

TEST_F(ProviderTest, TransactionsCommitOrRollBackWithoutTheirEvents) {
  int events = 0;
  database_.OnCommit = [&](classlib::TComponent&) { ++events; };
  database_.OnRollback = [&](classlib::TComponent&) { ++events; };
  struct Case {
    const char* name;
    bool commit;
    std::size_t rows_after;
  };
  // The order matters: the rollback keeps all 5 rows, so the row with Index 1 is still there for
  // the second case to delete, and the commit leaves 4.
  const Case cases[] = {{"rollback", false, 5}, {"commit", true, 4}};
  const classlib::TParams none;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(table_.PSInTransaction());
    table_.PSStartTransaction();
    EXPECT_TRUE(table_.PSInTransaction());
    EXPECT_EQ(table_.PSExecuteStatement("DELETE FROM ClipTable WHERE Index = 1", none, nullptr),
              1);
    EXPECT_NE(table_.Database(), nullptr);  // the transaction holds the database
    table_.PSEndTransaction(row.commit);
    EXPECT_FALSE(table_.PSInTransaction());
    EXPECT_EQ(table_.Database(), nullptr);
    EXPECT_EQ(ReadTitles(database_, "ClipTable").size(), row.rows_after);
  }
  // The handlers were attached throughout, yet neither the commit nor the rollback made through
  // the provider calls them.
  EXPECT_EQ(events, 0);
  EXPECT_EQ(ErrorOf([&] { table_.PSEndTransaction(true); }),
            "Database 'Clips' has no active transaction");
  // The failed end must not leave a use of the database behind.
  EXPECT_EQ(table_.Database(), nullptr);
  EXPECT_FALSE(table_.PSIsSQLBased());
  EXPECT_TRUE(table_.PSIsSQLSupported());
  EXPECT_EQ(table_.PSGetQuoteChar(), "\"");

  // Started on the database itself, not through the provider, so the provider's start meets a
  // transaction it does not own.
  database_.StartTransaction();
  EXPECT_EQ(ErrorOf([&] { table_.PSStartTransaction(); }),
            "Database 'Clips' already has an active transaction");
  EXPECT_EQ(table_.Database(), nullptr);  // the failed start let its use go
  database_.Rollback();
}

TEST_F(ProviderTest, RecordUpdatesRunTheUpdateObjectsStatement) {
  SqlUpdateObject updates;
  // The two strings are lines of one statement. :OLD_Index takes the old value of Index, while
  // :Title takes the new value.
  updates.sql[classlib::ukModify] = {"UPDATE ClipTable SET Title = :Title", "WHERE Index = :OLD_Index"};
  updates.sql[classlib::ukDelete] = {"DELETE FROM ClipTable WHERE Index = :Index"};
  DeltaDataSet delta;
  // Without an update object the provider applies the update itself.
  EXPECT_FALSE(table_.PSUpdateRecord(classlib::ukModify, delta));
  table_.SetUpdateObject(&updates);

  struct Case {
    const char* name;
    classlib::TUpdateKind kind;
    std::map<std::string, classlib::TVariant> old_values, new_values;
    bool applied;
    // When not empty, the call must raise this message and `applied` is not looked at.
    std::string error;
    std::vector<std::string> titles;
  };
  // The table is not reset between cases, so `titles` lists the state after all changes so far. An
  // update that hits no row is an error, but a kind without a statement returns false. The delete
  // case finds its row although Index has no new value, because :Index then falls back to the old
  // value, 3.
  const Case cases[] = {
      {"modify by the old key", classlib::ukModify, {{"Index", Int(2)}, {"Title", classlib::TVariant("clip 2")}},
       {{"Title", classlib::TVariant("renamed")}}, true, "",
       {"clip 1", "renamed", "clip 3", "clip 4", "clip 5"}},
      {"a key no row has", classlib::ukModify, {{"Index", Int(9)}}, {{"Title", classlib::TVariant("x")}},
       false, "Record not found or changed by another user",
       {"clip 1", "renamed", "clip 3", "clip 4", "clip 5"}},
      {"an unchanged field gives its old value", classlib::ukDelete, {{"Index", Int(3)}}, {}, true,
       "", {"clip 1", "renamed", "clip 4", "clip 5"}},
      {"no statement for the kind", classlib::ukInsert, {}, {}, false, "",
       {"clip 1", "renamed", "clip 4", "clip 5"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The same delta object serves each case; both maps are replaced so that no value from the
    // case before remains.
    delta.old_values = row.old_values;
    delta.new_values = row.new_values;
    if (row.error.empty()) {
      EXPECT_EQ(table_.PSUpdateRecord(row.kind, delta), row.applied);
    } else {
      EXPECT_EQ(ErrorOf([&] { table_.PSUpdateRecord(row.kind, delta); }), row.error);
    }
    EXPECT_EQ(ReadTitles(database_, "ClipTable"), row.titles);
    EXPECT_EQ(table_.Database(), nullptr);
  }

  // OnUpdateRecord comes first: an applied update runs no statement.
  std::vector<classlib::TUpdateKind> kinds;
  table_.OnUpdateRecord = [&](TLEDRADataSet&, classlib::TUpdateKind kind,
                              classlib::TUpdateAction& action) {
    // The action arrives as uaFail, so a handler that does nothing has not claimed the update.
    // Setting uaApplied makes the call return true.
    EXPECT_EQ(action, classlib::uaFail);
    kinds.push_back(kind);
    action = classlib::uaApplied;
  };
  delta.old_values = {{"Index", Int(1)}};
  EXPECT_TRUE(table_.PSUpdateRecord(classlib::ukDelete, delta));
  EXPECT_EQ(kinds, std::vector<classlib::TUpdateKind>{classlib::ukDelete});
  // Still 4 rows: the delete statement for Index 1 was available and would have left 3 had it run.
  EXPECT_EQ(ReadTitles(database_, "ClipTable").size(), 4u);
}

TEST_F(ProviderTest, TheUpdateObjectPointsBackAtItsOneDataset) {
  TLEDRAQuery query;
  // Held by pointer so that it can be destroyed before the datasets that refer to it.
  auto updates = std::make_unique<SqlUpdateObject>();
  table_.SetUpdateObject(updates.get());
  EXPECT_EQ(updates->GetDataSet(), &table_);
  // Giving the object to the query takes it away from the table, so both directions of the link
  // change and no two datasets share it.
  query.SetUpdateObject(updates.get());
  EXPECT_EQ(table_.UpdateObject(), nullptr);
  EXPECT_EQ(query.UpdateObject(), updates.get());
  EXPECT_EQ(updates->GetDataSet(), &query);
  query.SetUpdateObject(nullptr);
  EXPECT_EQ(updates->GetDataSet(), nullptr);
  {
    // The inner scope destroys a dataset that still holds the object, which must clear the
    // object's back pointer.
    TLEDRAQuery holder;
    holder.SetUpdateObject(updates.get());
  }
  EXPECT_EQ(updates->GetDataSet(), nullptr);
  table_.SetUpdateObject(updates.get());
  // The opposite case: the object goes first and the table must forget it.
  updates.reset();
  EXPECT_EQ(table_.UpdateObject(), nullptr);
}

TEST_F(ProviderTest, ADesignedDatabaseJoinsTheNamedSessionBeforeConnecting) {
  // Named before its session exists, the database waits in the default session.
  TLEDRADatabase designed;
  designed.SetDatabaseName("Second");
  designed.SetDirectory(folder_.str());
  designed.SetSessionName("Work");
  ASSERT_EQ(designed.Session(), GetDefaultSession());
  // Created after the database has asked for it by name, and declared after it too, so it is
  // destroyed while the database still exists.
  TLEDRASession work;
  work.SetSessionName("Work");
  TLEDRATable table;
  table.SetSessionName("Work");
  table.SetDatabaseName("Second");
  table.SetTableName("ClipTable");
  // Opening looks up the session by name and moves the waiting database into it before connecting.
  // The database shares the fixture's folder, so the table opened is the ClipTable with 5 rows.
  table.Open();
  EXPECT_EQ(table.Database(), &designed);
  EXPECT_EQ(designed.Session(), &work);
  EXPECT_EQ(table.RecordCount(), 5);
  table.Close();

  TLEDRATable unknown;
  unknown.SetSessionName("Nowhere");
  unknown.SetDatabaseName("Clips");
  unknown.SetTableName("ClipTable");
  // "Clips" is open in the default session, but an unknown session name is an error and not a
  // reason to fall back to that one.
  EXPECT_EQ(ErrorOf([&] { unknown.Open(); }), "Session name 'Nowhere' is not valid");
}

}  // namespace
}  // namespace dbc
