// Preparation of CREATE TABLE, CREATE INDEX and ALTER TABLE: the statement's columns and indexes
// become the engine's field and index definitions on the target's cursor. The other table
// statements only get their target.
#include <algorithm>

#include "dbengine/core/base/locale_text.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/data_session.h"
#include "dbengine/core/format/field_descriptor.h"
#include "dbengine/query/data_query.h"
#include "dbengine/query/query_statement.h"
#include "dbengine/query/target_table.h"

namespace dbe {

// Fills the query's TableDefinition from a parsed CREATE TABLE, CREATE INDEX or ALTER TABLE.
// PrepareTableStatement clears that definition, sets up the target and picks the Prepare method;
// the object writes through definition_, a reference into the query, so the result outlives it.
// CREATE TABLE needs only the statement, while the other two open the target and read field
// descriptors from its cursor. Fields are settled before indexes, because BuildIndex turns column
// names into field numbers by searching them. ALTER TABLE starts from the table's stored
// definition, applies the actions in statement order and notes in AlterChanged that the statement
// asked for something.
class TDefinitionPreparation {
 public:
  explicit TDefinitionPreparation(TDataQuery& query)
      : query_(query), definition_(query.TableDefinition) {}
  void PrepareCreateTable();
  void PrepareCreateIndex();
  void PrepareAlterTable();

 private:
  // ApplyColumn cuts longer names without an error: of a 70-byte name the first 60 bytes are kept.
  static constexpr std::size_t kMaxNameLength = 60;
  // Applies to the DEFAULT, MIN and MAX texts, which are cut the same way; a column's description
  // is not.
  static constexpr std::size_t kMaxValueTextLength = 100;

  void ApplyColumn(const TCreateField& column, TFieldDescriptor& field, bool whole) const;
  TIndexDescriptor BuildIndex(const TCreateIndex& index,
                              std::span<const TFieldDescriptor> fields) const;
  std::uint16_t ResolveIndexField(const TCreateIndexField& column,
                                  std::span<const TFieldDescriptor> fields) const;
  void TakeTableOptions(TDataCursor& cursor);
  void AlterFields(TDataCursor& cursor);
  void AlterIndexes(TDataCursor& cursor);
  TFieldDescriptor* FindField(const std::string& name);
  [[noreturn]] void RaiseAt(const TExpToken* token, const std::string& message) const;

  TDataQuery& query_;
  TTableDefinition& definition_;
};

namespace {

std::string Cut(const std::string& text, std::size_t length) { return text.substr(0, length); }

bool SameName(const std::string& a, const std::string& b) { return CompareIgnoreCase(a, b) == 0; }

// AlterIndexes fetches the full-text index under this number, apart from the primary index at 0
// and the secondary ones from 1 to GetIndexCount.
constexpr std::int32_t kTextIndexNumber = 31;

// The full-text index over the columns of built: never unique, case-insensitive or descending,
// fully compressed, without key statistics.
TIndexDescriptor TextIndexOf(const TIndexDescriptor& built) {
  TIndexDescriptor text;
  text.Name = "Sys Text";
  text.Compression = 3;
  text.NoKeyStatistics = true;
  // Only the resolved columns come over from built; its name, flags and descending marks are left
  // behind.
  text.FieldNumbers = built.FieldNumbers;
  text.FieldCount = built.FieldCount;
  return text;
}

}  // namespace

// Requires target_ to be set, which PrepareTableStatement does for every statement type below
// kStatementStartTransaction.
TTargetTable& TDataQuery::Target() { return *target_; }

void TDataQuery::PrepareTableStatement() {
  // The transaction statements work on the statement's database and need no target.
  if (StatementType >= kStatementStartTransaction) return;
  // The Prepare methods append to Fields and SecondaryIndexes, so preparing the same query again
  // without this reset would list each column twice.
  TableDefinition = TTableDefinition{};
  target_ = std::make_unique<TTargetTable>(*this, TargetTableName);
  TDefinitionPreparation preparation(*this);
  switch (StatementType) {
    case kStatementCreateTable: preparation.PrepareCreateTable(); break;
    case kStatementCreateIndex: preparation.PrepareCreateIndex(); break;
    case kStatementAlterTable: preparation.PrepareAlterTable(); break;
    default: break;
  }
}

void TDefinitionPreparation::RaiseAt(const TExpToken* token, const std::string& message) const {
  query_.Statement->RaiseAt(token != nullptr ? token->Line : 0,
                            token != nullptr ? token->Column : 0, message);
}

// whole: a CREATE or ADD column (every attribute); else only the attributes REDEFINE gives.
void TDefinitionPreparation::ApplyColumn(const TCreateField& column, TFieldDescriptor& field,
                                         bool whole) const {
  // Type, subtype, size and scale change together or not at all: a REDEFINE that gives no type
  // keeps all four as stored.
  if (whole || column.HasType) {
    field.DataType = column.DataType;
    field.SubType = column.SubType;
    field.Size = column.Size;
    field.Scale = column.Scale;
  }
  // A new column takes FieldName; a REDEFINE changes the name only when it gives a new one, so
  // otherwise the stored spelling stays.
  if (whole) field.Name = Cut(column.FieldName, kMaxNameLength);
  if (!whole && !column.NewName.empty()) field.Name = Cut(column.NewName, kMaxNameLength);
  // From here on, a whole column also takes the attributes its statement left out, with
  // TCreateField's initial values: no DEFAULT gives an empty text. A REDEFINE leaves such
  // attributes untouched.
  if (whole || column.HasDescription) field.Description = column.Description;
  if (whole || column.HasRequired) field.Required = column.Required;
  if (whole || column.HasCompression) {
    // The parsed number is 32 bits wide and the field holds 8: 300 becomes 255 and -1 becomes 0,
    // where a bare cast would turn 300 into 44.
    field.Compression = static_cast<std::uint8_t>(std::clamp(column.Compression, 0, 255));
  }
  if (whole || column.HasDefault) field.DefaultValue = Cut(column.DefaultText, kMaxValueTextLength);
  if (whole || column.HasMinimum) field.MinValue = Cut(column.MinimumText, kMaxValueTextLength);
  if (whole || column.HasMaximum) field.MaxValue = Cut(column.MaximumText, kMaxValueTextLength);
  if (whole || column.HasCharCase) field.CharCase = column.CharCase;
  field.Computed = false;
  field.Expression = nullptr;
  // Runs last, once the type and size have their final values, also for a REDEFINE that changed
  // them.
  ComputePhysicalSize(field);
}

std::uint16_t TDefinitionPreparation::ResolveIndexField(
    const TCreateIndexField& column, std::span<const TFieldDescriptor> fields) const {
  // The two system names are tested before the table's columns, so they win over a column of the
  // same name.
  if (SameName(column.FieldName, "RecordID")) return kRecordIDFieldNumber;
  if (SameName(column.FieldName, "RecordHash")) return kRecordHashFieldNumber;
  for (const TFieldDescriptor& field : fields) {
    // Returns the field's own number, not its place in the list; the two differ once ALTER TABLE
    // has inserted, moved or dropped columns.
    if (SameName(field.Name, column.FieldName)) return field.FieldNumber;
  }
  query_.Statement->Verifier.ErrorExpectedText(*column.Column, "column name");
}

TIndexDescriptor TDefinitionPreparation::BuildIndex(
    const TCreateIndex& index, std::span<const TFieldDescriptor> fields) const {
  TIndexDescriptor descriptor;
  descriptor.Name = index.IndexName;
  descriptor.Unique = index.Unique;
  descriptor.CaseInsensitive = index.NoCase;
  descriptor.Compression = index.Compression;
  descriptor.NoKeyStatistics = index.NoKeyStats;
  // Checked before the loop so that i stays below kMaxIndexFields when the descriptor's arrays are
  // written. The error points at the first column too many, where the list should have closed.
  if (index.Fields.size() > static_cast<std::size_t>(kMaxIndexFields)) {
    const TCreateIndexField& extra = index.Fields[kMaxIndexFields];
    query_.Statement->Verifier.ErrorExpectedText(*extra.Column, ")");
  }
  for (std::size_t i = 0; i < index.Fields.size(); ++i) {
    descriptor.FieldNumbers[i] = ResolveIndexField(index.Fields[i], fields);
    // Descending sums up the per-column marks: for (a, b DESC) only DescendingFields[1] is set
    // here, and Descending becomes true.
    if (index.Fields[i].Descending) {
      descriptor.DescendingFields[i] = true;
      descriptor.Descending = true;
    }
  }
  descriptor.FieldCount = static_cast<std::uint8_t>(index.Fields.size());
  return descriptor;
}

// --- CREATE TABLE ----------------------------------------------------------------------------

void TDefinitionPreparation::PrepareCreateTable() {
  for (const auto& column : query_.CreateFields) {
    TFieldDescriptor field;
    // Numbers start at 1 and follow the statement's order; the size is read before the push, so
    // the third column sees 2 and gets 3.
    field.FieldNumber = static_cast<std::uint16_t>(definition_.Fields.size() + 1);
    ApplyColumn(*column, field, true);
    definition_.Fields.push_back(std::move(field));
  }
  bool primary_done = false;
  for (const auto& index : query_.CreateIndexes) {
    TIndexDescriptor descriptor = BuildIndex(*index, definition_.Fields);
    // The primary index is the one without a name (a PRIMARY KEY), not merely the first: a
    // column's UNIQUE index keeps its name and stays secondary. A second nameless index is
    // refused by the engine's name check.
    if (!primary_done && index->IndexName.empty()) {
      definition_.PrimaryIndex = descriptor;
      primary_done = true;
    } else {
      definition_.SecondaryIndexes.push_back(descriptor);
    }
  }
  if (query_.TextIndex != nullptr) {
    // Going through BuildIndex gives the text index the same name lookup and column limit as the
    // others, before TextIndexOf drops the rest.
    definition_.TextIndex = TextIndexOf(BuildIndex(*query_.TextIndex, definition_.Fields));
  }
  if (query_.HasLocale) definition_.LocaleId = query_.LocaleID;
  definition_.UserMajorVersion = static_cast<std::uint16_t>(query_.UserMajorVersion);
  definition_.UserMinorVersion = static_cast<std::uint16_t>(query_.UserMinorVersion);
  definition_.Encrypted = query_.Encrypted;
  definition_.Password = query_.Password;
  definition_.Description = query_.Description;
  definition_.IndexPageSize = query_.IndexPageSize;
  definition_.BlobBlockSize = query_.BlobBlockSize;
  // A negative value means the statement gave none; a new table has no counter to keep, so it
  // starts from 0.
  definition_.LastAutoInc = query_.LastAutoInc < 0 ? 0 : query_.LastAutoInc;
}

// --- CREATE INDEX ----------------------------------------------------------------------------

void TDefinitionPreparation::PrepareCreateIndex() {
  TTargetTable& target = query_.Target();
  // Set up before Open, so that it is already in place when opening or building the index raises
  // an error.
  TTargetCloser closer(target);
  target.Open(true);
  std::vector<TFieldDescriptor> fields;
  // Field numbers on the cursor run from 1 up to and including the count. Hidden fields are taken
  // too, unlike in AlterFields.
  for (std::int32_t number = 1; number <= target.Cursor().GetFieldCount(); ++number) {
    fields.push_back(target.Cursor().GetFieldDesc(number));
  }
  // Requires a parsed index in CreateIndexes. The definition carries just this new index; the
  // fields read above serve only to resolve its columns.
  definition_.SecondaryIndexes.push_back(BuildIndex(*query_.CreateIndexes.front(), fields));
  target.Close();
}

// --- ALTER TABLE -----------------------------------------------------------------------------

void TDefinitionPreparation::PrepareAlterTable() {
  TTargetTable& target = query_.Target();
  // With IF EXISTS a missing table is no error: the definition stays empty and AlterChanged is
  // left as it was.
  if (query_.IfExists && !target.Exists()) return;
  TTargetCloser closer(target);
  target.Open(true);
  TDataCursor& cursor = target.Cursor();
  TakeTableOptions(cursor);
  // Must come before AlterIndexes, which looks names up in the altered list: an index can then use
  // a column that this statement adds or renames.
  AlterFields(cursor);
  AlterIndexes(cursor);
  target.Close();
}

void TDefinitionPreparation::TakeTableOptions(TDataCursor& cursor) {
  bool& changed = query_.AlterChanged;
  // Picks the statement's value over the table's and marks the change. A given option counts as a
  // change even if it equals the stored value.
  const auto option = [&](bool given, auto given_value, auto table_value) {
    changed = changed || given;
    return given ? given_value : table_value;
  };
  TDataTable& table = *cursor.Table();
  // One flag governs both encryption and password, so they are taken as a pair, from the statement
  // or from the table.
  if (query_.HasEncryption) {
    changed = true;
    definition_.Encrypted = query_.Encrypted;
    definition_.Password = query_.Password;
  } else {
    definition_.Encrypted = table.IsEncrypted();
    definition_.Password = table.GetPassword();
  }
  definition_.LocaleId = option(query_.HasLocale, query_.LocaleID, cursor.GetLocaleID());
  definition_.IndexPageSize =
      option(query_.HasIndexPageSize, query_.IndexPageSize, cursor.GetIndexPageSize());
  definition_.BlobBlockSize =
      option(query_.HasBlobBlockSize, query_.BlobBlockSize, cursor.GetBlobBlockSize());
  definition_.Description =
      option(query_.HasDescription, query_.Description, cursor.GetDescription());
  definition_.UserMajorVersion = option(query_.HasUserMajorVersion,
                                        static_cast<std::uint16_t>(query_.UserMajorVersion),
                                        cursor.GetUserMajorVersion());
  definition_.UserMinorVersion = option(query_.HasUserMinorVersion,
                                        static_cast<std::uint16_t>(query_.UserMinorVersion),
                                        cursor.GetUserMinorVersion());
  // -1 keeps the table's counter.
  definition_.LastAutoInc = query_.LastAutoInc;
  if (query_.HasTextOptions()) changed = true;
}

// The pointer goes into definition_.Fields and is invalid after an insert or erase there, so
// AlterFields looks it up afresh for every action.
TFieldDescriptor* TDefinitionPreparation::FindField(const std::string& name) {
  for (TFieldDescriptor& field : definition_.Fields) {
    if (SameName(field.Name, name)) return &field;
  }
  return nullptr;
}

void TDefinitionPreparation::AlterFields(TDataCursor& cursor) {
  bool& changed = query_.AlterChanged;
  std::uint16_t highest = 0;
  for (std::int32_t number = 1; number <= cursor.GetFieldCount(); ++number) {
    const TFieldDescriptor& field = cursor.GetFieldDesc(number);
    // Hidden fields are kept out of the list but still count here, so a new column cannot take
    // their number: with fields 1 to 3 and a hidden 4, the first added column gets 5.
    highest = std::max(highest, field.FieldNumber);
    if (!field.Hidden) definition_.Fields.push_back(field);
  }
  std::vector<TFieldDescriptor>& fields = definition_.Fields;
  // Each action sees the list as the earlier ones left it: after a REDEFINE of a to b, a later
  // action has to say b.
  for (const auto& column : query_.CreateFields) {
    TFieldDescriptor* existing = FindField(column->FieldName);
    if (column->IsAdd) {
      if (existing != nullptr) {
        if (column->IfNotExists) continue;
        RaiseAt(column->NameToken.get(), "Duplicate " + column->FieldName + " column not allowed");
      }
      changed = true;
      TFieldDescriptor field;
      // Dropping a column does not lower highest, so a number freed in this statement is not given
      // out again by it.
      field.FieldNumber = ++highest;
      ApplyColumn(*column, field, true);
      const std::int32_t count = static_cast<std::int32_t>(fields.size());
      // Positions count from 1: with three columns, AT 2 inserts before the second and AT 4
      // appends. Position 0 (none given) or anything beyond 4 also appends.
      if (column->Position >= 1 && column->Position <= count + 1) {
        fields.insert(fields.begin() + (column->Position - 1), std::move(field));
      } else {
        fields.push_back(std::move(field));
      }
      continue;
    }
    if (existing == nullptr) {
      // Skipped before changed is set, so an action that finds nothing to do does not count as a
      // change.
      if (column->IfExists) continue;
      query_.Statement->Verifier.ErrorExpectedText(*column->NameToken, "column name");
    }
    changed = true;
    if (column->IsDrop) {
      fields.erase(fields.begin() + (existing - fields.data()));
      continue;
    }
    ApplyColumn(*column, *existing, false);
    if (column->Position > 0) {
      // Taken out before the target place is worked out, so that place counts the remaining
      // columns. Moving b of a, b, c, d to AT 4 leaves three, inserts at offset 3 and gives a, c,
      // d, b; AT 9 is held to the same end.
      TFieldDescriptor moved = std::move(*existing);
      fields.erase(fields.begin() + (existing - fields.data()));
      const std::size_t at = std::min(static_cast<std::size_t>(column->Position - 1),
                                      fields.size());
      fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
    }
  }
}

void TDefinitionPreparation::AlterIndexes(TDataCursor& cursor) {
  bool& changed = query_.AlterChanged;
  definition_.PrimaryIndex = cursor.GetIndexDesc(0);
  for (std::int32_t index = 1; index <= cursor.GetIndexCount(); ++index) {
    definition_.SecondaryIndexes.push_back(cursor.GetIndexDesc(index));
  }
  // Tells whether the primary index is still the default one, the only case in which ADD may set a
  // primary key.
  bool default_primary = cursor.HasDefaultPrimaryIndex();
  for (const auto& index : query_.CreateIndexes) {
    changed = true;
    if (index->IsDrop) {
      // Dropping the key puts the default index back instead of leaving none, and the flag lets a
      // later ADD in the same statement succeed.
      definition_.PrimaryIndex = DefaultPrimaryIndexDescriptor();
      default_primary = true;
      continue;
    }
    TIndexDescriptor descriptor = BuildIndex(*index, definition_.Fields);
    if (!index->IndexName.empty()) {
      // A column's UNIQUE option: a secondary index of that column's name, replacing one.
      std::erase_if(definition_.SecondaryIndexes, [&](const TIndexDescriptor& other) {
        return SameName(other.Name, descriptor.Name);
      });
      definition_.SecondaryIndexes.push_back(descriptor);
      continue;
    }
    // REDEFINE passes in either case; ADD is refused once a key exists, including one set by an
    // earlier action of this statement.
    if (!index->IsRedefine && !default_primary) {
      query_.Statement->RaiseAt(index->Line, index->Column,
                                "Cannot REDEFINE an existing primary index using the ADD keyword");
    }
    definition_.PrimaryIndex = descriptor;
    default_primary = false;
  }
  // The stored text index is carried over as it is, unless the statement names new columns for it.
  definition_.TextIndex = cursor.GetIndexDesc(kTextIndexNumber);
  if (query_.TextIndex != nullptr) {
    changed = true;
    definition_.TextIndex = TextIndexOf(BuildIndex(*query_.TextIndex, definition_.Fields));
  }
}

}  // namespace dbe
