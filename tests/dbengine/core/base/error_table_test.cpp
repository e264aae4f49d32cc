/*
 * Validates the error table as data and the messages built from it. One test walks every entry and
 * checks that its code, name, text and argument list fit together; the others go through the
 * formatter, which finds the entry for a code and fills its placeholders from the names, numbers
 * and system error code in a context. Both unknown codes and overlong results have a defined
 * outcome: a generic message and a cut at 254 characters.
 */
#include "dbengine/core/base/error_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dbengine/core/engine/data_engine.h"

namespace {

using dbe::TErrorContext;
using dbe::TErrorNames;

TEST(ErrorTable, EveryEntryIsConsistent) {
  // The high bytes that error codes may have; 8709 is 0x2205 and so belongs to 0x22. A code from a
  // new group needs its high byte added here.
  const std::set<int> kinds = {0x00, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
                               0x2A, 0x2B, 0x2C, 0x2E, 0x2F, 0x30, 0x33, 0x3A, 0x3E};
  std::set<std::string_view> names;
  for (const auto& entry : dbe::ErrorTable()) {
    SCOPED_TRACE(entry.Code);
    EXPECT_TRUE(kinds.count(entry.Code >> 8));
    // An entry may have no name, so only named ones are checked for the prefix and for uniqueness.
    if (!entry.Name.empty()) {
      EXPECT_EQ(entry.Name.substr(0, 6), "LEDRA_");
      EXPECT_TRUE(names.insert(entry.Name).second) << "duplicate name " << entry.Name;
    }
    int placeholders = 0;
    // Looks at pairs of characters, so it stops one short of the end. Writing the bound as i + 1
    // keeps an empty text from wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < entry.Text.size(); ++i) {
      if (entry.Text[i] == '%') {
        ASSERT_TRUE(entry.Text[i + 1] == 's' || entry.Text[i + 1] == 'u');
        ++placeholders;
      }
    }
    int args = 0;
    // Each comparison adds 1 for a used slot. The total must match the placeholders, or the
    // formatter would have a gap without a value or a value without a gap.
    for (dbe::TErrorArg arg : entry.Args) args += arg != dbe::TErrorArg::kNone;
    EXPECT_EQ(placeholders, args);
    // Compares addresses, so two entries with the same code would fail: the lookup can return only
    // one of them.
    EXPECT_EQ(dbe::FindErrorEntry(entry.Code), &entry);
  }
  // Fixes the table's size; adding or removing an entry means changing this number.
  EXPECT_EQ(dbe::ErrorTable().size(), 112u);
}

TEST(ErrorTable, MessagesAndNamesOfEveryKind) {
  // Every field gets its own distinct value, so a message that takes the wrong one shows it in its
  // text.
  TErrorNames all;
  all.RemoteHost = "srv.example";
  all.UserName = "alice";
  all.DatabaseName = "Clips";
  all.TableName = "ClipTable";
  all.FieldName = "Title";
  all.IndexName = "ByDate";
  all.Message = "Expected ) but instead found , in filter expression";
  all.ProcedureName = "Purge";
  all.EventName = "Nightly";
  all.Line = 3;
  all.Column = 17;
  // An empty name stands for a code that has a message but no symbolic name, or for a code not in
  // the table, such as 12345. That last one gets the same generic text as code 0.
  struct Case {
    dbe::TErrorCode code;
    const char* name;
    const char* message;
  } cases[] = {
      {0, "LEDRA_NONE", "An unknown error occurred"},
      {8709, "LEDRA_NOCURRREC", "No current record in the table 'ClipTable'"},
      {8965, "LEDRA_INDEXCORRUPT", "Index page buffers corrupt in the table 'ClipTable'"},
      {9218, "LEDRA_WRITEERR", "Error writing to the table or backup file 'ClipTable'"},
      {9480, "LEDRA_DATABASEFULL",
       "The database 'Clips' is full and cannot contain any more tables"},
      {9729, "LEDRA_KEYVIOL", "Duplicate key found in the index 'ByDate' of the table 'ClipTable'"},
      {9732, "LEDRA_REQDERR", "A value must be provided for the field 'Title' in the table 'ClipTable'"},
      {10023, "LEDRA_INVALIDIDXDESC",
       "Invalid field number 'Title' specified in the index 'ByDate' for the table 'ClipTable'"},
      {10051, "LEDRA_INVALIDFILTER",
       "Filter error for the table 'ClipTable' - Expected ) but instead found , in filter "
       "expression at line 3, column 17"},
      {10221, "LEDRA_LOCKREADLOCK", "Cannot read lock the lock file for the database 'Clips'"},
      {10253, "LEDRA_NEEDEXCLACCESS", "The table 'ClipTable' must be opened exclusively"},
      {10498, "LEDRA_NOTSUFFTABLERIGHTS",
       "Insufficient rights to the table 'ClipTable', a password is required"},
      {10753, "LEDRA_NOTABLOB", "Invalid BLOB field 'Title' specified for the table 'ClipTable'"},
      {11016, "LEDRA_OSENOMEM",
       "There is insufficient operating system memory available for the current operation"},
      {11047, "LEDRA_OSUNKNOWN",
       "An unknown operating system error 11013 occurred with the table or backup file "
       "'ClipTable'"},
      {11279, "LEDRA_REMOTEUNKNOWN",
       "An unknown error ('Expected ) but instead found , in filter expression') occurred with "
       "the connection to the database server at 'srv.example', please check the server log"},
      {11284, "LEDRA_REMOTECALLBACK", "An unknown error occurred"},
      {11288, "LEDRA_REMOTENOTAUTH",
       "The user 'alice' is not authorized to perform this operation with the database 'Clips' "
       "on the database server at 'srv.example'"},
      {11290, "LEDRA_REMOTEINVUSER", "The user name is either invalid or blank"},
      {11299, "", "The procedure name is either invalid or blank"},
      {11303, "",
       "The procedure user 'alice' does not exist for the database 'Purge' on the database "
       "server at 'srv.example'"},
      {11307, "", "The event 'Nightly' already exists on the database server at 'srv.example'"},
      {11314, "LEDRA_TRIGGERERROR",
       "An error occurred during a trigger on the table 'ClipTable' - Expected ) but instead "
       "found , in filter expression"},
      {11949, "LEDRA_SQLPARSE",
       "SQL parsing error - Expected ) but instead found , in filter expression at line 3, "
       "column 17"},
      {12036, "LEDRA_BADSIGNATURE", "The table or backup file 'ClipTable' is not valid"},
      {12292, "LEDRA_SEARCHCOLREQD",
       "Invalid field 'Title' specified for the index 'ByDate' in the table 'ClipTable'"},
      {13060, "LEDRA_TABLEEXISTS", "The table 'ClipTable' already exists"},
      {15002, "LEDRA_UNCOMPRESS", "Error uncompressing data"},
      {15878, "LEDRA_CANNOTLOADLDDRV",
       "The locale support for the table 'ClipTable' is not available or installed"},
      {12345, "", "An unknown error occurred"},
  };
  TErrorContext context;
  // Shows up only in the row for 11047, whose text includes the operating system's own number.
  context.ErrorOSCode = 11013;
  context.Names = all;
  for (const auto& row : cases) {
    SCOPED_TRACE(row.code);
    // Name and message come from separate calls, so a code without a name can still have its full
    // message.
    EXPECT_EQ(dbe::TDataEngine::GetErrorName(row.code), row.name);
    EXPECT_EQ(dbe::FormatErrorMessage(row.code, context), row.message);
  }
}

TEST(ErrorTable, LongMessagesAreCutTo254Characters) {
  TErrorContext context;
  // The path is 321 characters long and follows 45 characters of fixed text, so the cut falls
  // among the x's and drops the end of the path and the closing quote.
  context.Names.TableName = "/home/user/" + std::string(300, 'x') + "/ClipTable";
  const std::string full = "Error reading from the table or backup file '" + context.Names.TableName + "'";
  const std::string message = dbe::FormatErrorMessage(dbe::LEDRA_READERR, context);
  EXPECT_EQ(message.size(), dbe::kMaxErrorMessageLength);
  EXPECT_EQ(message, full.substr(0, 254));

  // The name alone, at 244 characters, is below the limit; the fixed text around it brings the
  // message up to the cap.
  context.Names.TableName = std::string(254 - 10, 'y');
  EXPECT_EQ(dbe::FormatErrorMessage(dbe::LEDRA_OSENOENT, context).size(), 254u);
}

TEST(ErrorTable, NamesAreInsertedLiterallyAndNumbersUnsigned) {
  TErrorContext context;
  // A name that itself looks like a format string. Inserted text must not be scanned again, or its
  // %s and %u would be taken for placeholders.
  context.Names.TableName = "100%s%u%";
  context.Names.Message = "bad";
  // Printed as an unsigned 32-bit number, -1 becomes 4294967295. The column is never set here and
  // prints as 0.
  context.Names.Line = -1;
  EXPECT_EQ(dbe::FormatErrorMessage(dbe::LEDRA_EOF, context),
            "End of table '100%s%u%' unexpectedly encountered");
  EXPECT_EQ(dbe::FormatErrorMessage(dbe::LEDRA_SQLPARSE, context),
            "SQL parsing error - bad at line 4294967295, column 0");
}

}  // namespace
