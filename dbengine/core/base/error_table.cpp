/*
 * Turns an engine error code and its context into the sentence shown to users. One constant table,
 * sorted by code, gives each code its text and the context items for that text's placeholders. The
 * lookup is a binary search, so a compile-time check holds the table to that order. Formatting
 * finds the entry, copies its text and puts the next listed item in place of each placeholder,
 * falling back to a fixed sentence when there is no text. Nothing here changes after compilation,
 * so calls share no mutable state and may come in any order.
 */
#include "dbengine/core/base/error_table.h"

#include <algorithm>
#include <cstdint>

namespace dbe {
namespace {

using A = TErrorArg;

// 11303 and 11304 are filled with the user, procedure and server host that their raiser passes,
// so their "for the database '%s'" shows the procedure name.
constexpr std::array<TErrorTableEntry, 112> kErrorTable = {{
    {0, "LEDRA_NONE", "", {}},
    {8705, "LEDRA_BOF", "Beginning of table '%s' unexpectedly encountered", {A::kTableName}},
    {8706, "LEDRA_EOF", "End of table '%s' unexpectedly encountered", {A::kTableName}},
    {8708, "LEDRA_KEYORRECDELETED", "Record has been changed or deleted by another user, session, or table cursor in the table '%s'", {A::kTableName}},
    {8709, "LEDRA_NOCURRREC", "No current record in the table '%s'", {A::kTableName}},
    {8710, "LEDRA_RECNOTFOUND", "Record not found in the table '%s'", {A::kTableName}},
    {8711, "LEDRA_ENDOFBLOB", "End of BLOB field in the table '%s' reached prematurely", {A::kTableName}},
    {8961, "LEDRA_HEADERCORRUPT", "Header information corrupt in the table '%s'", {A::kTableName}},
    {8962, "LEDRA_FILECORRUPT", "Data record buffers corrupt in the table '%s'", {A::kTableName}},
    {8963, "LEDRA_MEMOCORRUPT", "BLOB block buffers corrupt in the table '%s'", {A::kTableName}},
    {8965, "LEDRA_INDEXCORRUPT", "Index page buffers corrupt in the table '%s'", {A::kTableName}},
    {9217, "LEDRA_READERR", "Error reading from the table or backup file '%s'", {A::kTableName}},
    {9218, "LEDRA_WRITEERR", "Error writing to the table or backup file '%s'", {A::kTableName}},
    {9477, "LEDRA_RECTOOBIG", "Maximum record size exceeded in the table '%s'", {A::kTableName}},
    {9479, "LEDRA_TABLEFULL", "The table '%s' is full and cannot contain any more data", {A::kTableName}},
    {9480, "LEDRA_DATABASEFULL", "The database '%s' is full and cannot contain any more tables", {A::kDatabaseName}},
    {9482, "LEDRA_INTERNALLIMIT", "Too many filters defined for the table '%s'", {A::kTableName}},
    {9487, "LEDRA_INDEXLIMIT", "Maximum or minimum limits on the index page size, the number of indexes, or the number of fields in an index exceeded in the table '%s'", {A::kTableName}},
    {9492, "LEDRA_FLDLIMIT", "Maximum or minimum limits on number of fields exceeded in the table '%s'", {A::kTableName}},
    {9494, "LEDRA_OPENBLOBLIMIT", "Too many BLOBs opened in the table '%s'", {A::kTableName}},
    {9498, "LEDRA_BLOBLIMIT", "Too many BLOB fields or invalid BLOB block size specified for the table '%s'", {A::kTableName}},
    {9729, "LEDRA_KEYVIOL", "Duplicate key found in the index '%s' of the table '%s'", {A::kIndexName, A::kTableName}},
    {9730, "LEDRA_MINVALERR", "The value for the field '%s' in the table '%s' is below the minimum allowable value", {A::kFieldName, A::kTableName}},
    {9731, "LEDRA_MAXVALERR", "The value for the field '%s' in the table '%s' is above the maximum allowable value", {A::kFieldName, A::kTableName}},
    {9732, "LEDRA_REQDERR", "A value must be provided for the field '%s' in the table '%s'", {A::kFieldName, A::kTableName}},
    {9985, "LEDRA_OUTOFRANGE", "Invalid field number or name '%s' specified for the table '%s'", {A::kFieldName, A::kTableName}},
    {9993, "LEDRA_PRIMARYKEYREDEFINE", "A primary index is already defined for the table '%s' and cannot be added again", {A::kTableName}},
    {9998, "LEDRA_INVALIDBLOBOFFSET", "Invalid BLOB offset into the table '%s' specified", {A::kTableName}},
    {10000, "LEDRA_INVALIDFLDTYPE", "Invalid field definition specified for the field '%s' in the table '%s'", {A::kFieldName, A::kTableName}},
    {10006, "LEDRA_INVALIDVCHKSTRUCT", "Invalid default expression or min/max constraint specified for the field '%s' in the table '%s'", {A::kFieldName, A::kTableName}},
    {10010, "LEDRA_INDEXNAMEREQUIRED", "The secondary index name is missing or not specified for the table '%s'", {A::kTableName}},
    {10015, "LEDRA_INVALIDPASSWORD", "Password provided for the table '%s' is invalid", {A::kTableName}},
    {10022, "LEDRA_INVALIDINDEXNAME", "Invalid secondary index name '%s' specified for the table '%s'", {A::kIndexName, A::kTableName}},
    {10023, "LEDRA_INVALIDIDXDESC", "Invalid field number '%s' specified in the index '%s' for the table '%s'", {A::kFieldName, A::kIndexName, A::kTableName}},
    {10026, "LEDRA_INVALIDKEY", "Invalid key size specified in the index '%s' for the table '%s'", {A::kIndexName, A::kTableName}},
    {10027, "LEDRA_INDEXEXISTS", "The secondary index '%s' already exists for the table '%s'", {A::kIndexName, A::kTableName}},
    {10029, "LEDRA_INVALIDBLOBLEN", "Invalid BLOB length in the table '%s'", {A::kTableName}},
    {10030, "LEDRA_INVALIDBLOBHANDLE", "Invalid BLOB handle for the table '%s' specified", {A::kTableName}},
    {10031, "LEDRA_TABLEOPEN", "The table '%s' is already in use", {A::kTableName}},
    {10038, "LEDRA_INVALIDFIELDNAME", "Invalid or duplicate field name '%s' specified for the table '%s'", {A::kFieldName, A::kTableName}},
    {10050, "LEDRA_NOSUCHFILTER", "Invalid filter handle specified for the table '%s'", {A::kTableName}},
    {10051, "LEDRA_INVALIDFILTER", "Filter error for the table '%s' - %s at line %u, column %u", {A::kTableName, A::kMessage, A::kLine, A::kColumn}},
    {10221, "LEDRA_LOCKREADLOCK", "Cannot read lock the lock file for the database '%s'", {A::kDatabaseName}},
    {10222, "LEDRA_LOCKREADUNLOCK", "Cannot read unlock the lock file for the database '%s'", {A::kDatabaseName}},
    {10223, "LEDRA_LOCKWRITELOCK", "Cannot write lock the lock file for the database '%s'", {A::kDatabaseName}},
    {10224, "LEDRA_LOCKWRITEUNLOCK", "Cannot write unlock the lock file for the database '%s'", {A::kDatabaseName}},
    {10225, "LEDRA_READLOCK", "Cannot read lock the table '%s'", {A::kTableName}},
    {10226, "LEDRA_READUNLOCK", "Cannot read unlock the table '%s'", {A::kTableName}},
    {10227, "LEDRA_WRITELOCK", "Cannot write lock the table '%s'", {A::kTableName}},
    {10228, "LEDRA_WRITEUNLOCK", "Cannot write unlock the table '%s'", {A::kTableName}},
    {10229, "LEDRA_TRANSLOCK", "Transaction cannot lock the database '%s'", {A::kDatabaseName}},
    {10230, "LEDRA_TRANSUNLOCK", "Transaction cannot unlock the database '%s'", {A::kDatabaseName}},
    {10241, "LEDRA_LOCKED", "Cannot lock the table '%s'", {A::kTableName}},
    {10242, "LEDRA_UNLOCKFAILED", "Cannot unlock the table or record in the table '%s'", {A::kTableName}},
    {10253, "LEDRA_NEEDEXCLACCESS", "The table '%s' must be opened exclusively", {A::kTableName}},
    {10258, "LEDRA_RECLOCKFAILED", "Cannot lock record in the table '%s'", {A::kTableName}},
    {10498, "LEDRA_NOTSUFFTABLERIGHTS", "Insufficient rights to the table '%s', a password is required", {A::kTableName}},
    {10753, "LEDRA_NOTABLOB", "Invalid BLOB field '%s' specified for the table '%s'", {A::kFieldName, A::kTableName}},
    {11010, "LEDRA_OSENOENT", "Table or backup file '%s' does not exist", {A::kTableName}},
    {11012, "LEDRA_OSEMFILE", "Too many operating system files open while attempting to open the table '%s'", {A::kTableName}},
    {11013, "LEDRA_OSEACCES", "Access denied to table or backup file '%s'", {A::kTableName}},
    {11014, "LEDRA_OSEBADF", "Invalid operating system file handle for the table '%s'", {A::kTableName}},
    {11016, "LEDRA_OSENOMEM", "There is insufficient operating system memory available for the current operation", {}},
    {11023, "LEDRA_OSENODEV", "Access denied to logical operating system device for the table '%s'", {A::kTableName}},
    {11025, "LEDRA_OSENOTSAM", "The table or backup file '%s' has been moved", {A::kTableName}},
    {11047, "LEDRA_OSUNKNOWN", "An unknown operating system error %u occurred with the table or backup file '%s'", {A::kOSCode, A::kTableName}},
    {11276, "LEDRA_REMOTECOMMLOST", "The connection to the database server at '%s' has been lost", {A::kRemoteHost}},
    {11277, "LEDRA_REMOTEENCRYPTREQ", "The database server at '%s' requires an encrypted connection", {A::kRemoteHost}},
    {11279, "LEDRA_REMOTEUNKNOWN", "An unknown error ('%s') occurred with the connection to the database server at '%s', please check the server log", {A::kMessage, A::kRemoteHost}},
    {11280, "LEDRA_REMOTECONNECT", "A connection to the database server at '%s' cannot be established", {A::kRemoteHost}},
    {11281, "LEDRA_REMOTENOLOGIN", "A connection to the database server at '%s' cannot be established, the server is not accepting new logins", {A::kRemoteHost}},
    {11282, "LEDRA_REMOTEMAXCONNECT", "A connection to the database server at '%s' cannot be established, the maximum number of server or user connections has been reached", {A::kRemoteHost}},
    {11283, "LEDRA_REMOTEADDRESSBLOCK", "A connection to the database server at '%s' cannot be established, the client address is blocked", {A::kRemoteHost}},
    {11284, "LEDRA_REMOTECALLBACK", "", {}},
    {11285, "LEDRA_REMOTECALLBACKERR", "A server callback error occurred for the database server at '%s'", {A::kRemoteHost}},
    {11286, "LEDRA_REMOTEVERSION", "A call to the database server at '%s' failed, the client engine version does not match the server", {A::kRemoteHost}},
    {11287, "LEDRA_REMOTEINVLOGIN", "A connection to the database server at '%s' cannot be established, the login information provided is invalid", {A::kRemoteHost}},
    {11288, "LEDRA_REMOTENOTAUTH", "The user '%s' is not authorized to perform this operation with the database '%s' on the database server at '%s'", {A::kUserName, A::kDatabaseName, A::kRemoteHost}},
    {11289, "LEDRA_REMOTENOTADMIN", "The user '%s' is not authorized to perform administration functions on the database server at '%s'", {A::kUserName, A::kRemoteHost}},
    {11290, "LEDRA_REMOTEINVUSER", "The user name is either invalid or blank", {}},
    {11291, "LEDRA_REMOTENOUSER", "The user '%s' does not exist on the database server at '%s'", {A::kUserName, A::kRemoteHost}},
    {11292, "LEDRA_REMOTEDUPUSER", "The user '%s' already exists on the database server at '%s'", {A::kUserName, A::kRemoteHost}},
    {11293, "LEDRA_REMOTEINVDB", "The database name or directory is either invalid or blank", {}},
    {11294, "LEDRA_REMOTENODB", "The database '%s' does not exist on the database server at '%s'", {A::kDatabaseName, A::kRemoteHost}},
    {11295, "LEDRA_REMOTEDUPDB", "The database '%s' already exists on the database server at '%s'", {A::kDatabaseName, A::kRemoteHost}},
    {11296, "LEDRA_REMOTEINVDBUSER", "The database user name is either invalid or blank", {}},
    {11297, "LEDRA_REMOTENODBUSER", "The database user '%s' does not exist for the database '%s' on the database server at '%s'", {A::kUserName, A::kDatabaseName, A::kRemoteHost}},
    {11298, "LEDRA_REMOTEDUPDBUSER", "The database user '%s' already exists for the database '%s' on the database server at '%s'", {A::kUserName, A::kDatabaseName, A::kRemoteHost}},
    {11299, "", "The procedure name is either invalid or blank", {}},
    {11300, "", "The procedure '%s' does not exist on the database server at '%s'", {A::kProcedureName, A::kRemoteHost}},
    {11301, "", "The procedure '%s' already exists on the database server at '%s'", {A::kProcedureName, A::kRemoteHost}},
    {11302, "", "The procedure user name is either invalid or blank", {}},
    {11303, "", "The procedure user '%s' does not exist for the database '%s' on the database server at '%s'", {A::kUserName, A::kProcedureName, A::kRemoteHost}},
    {11304, "", "The procedure user '%s' already exists for the database '%s' on the database server at '%s'", {A::kUserName, A::kProcedureName, A::kRemoteHost}},
    {11305, "", "The event name is either invalid or blank", {}},
    {11306, "", "The event '%s' does not exist on the database server at '%s'", {A::kEventName, A::kRemoteHost}},
    {11307, "", "The event '%s' already exists on the database server at '%s'", {A::kEventName, A::kRemoteHost}},
    {11308, "LEDRA_REMOTEINVREQUEST", "An invalid or unknown request was made to the database server at '%s'", {A::kRemoteHost}},
    {11309, "LEDRA_IMPORTERROR", "An error occurred during the import into the table '%s' - %s", {A::kTableName, A::kMessage}},
    {11310, "LEDRA_EXPORTERROR", "An error occurred during the export from the table '%s' - %s", {A::kTableName, A::kMessage}},
    {11312, "LEDRA_LOADSTREAMERROR", "An error occurred during the loading of a stream into the table '%s' - %s", {A::kTableName, A::kMessage}},
    {11313, "LEDRA_SAVESTREAMERROR", "An error occurred during the saving of the table '%s' to a stream - %s", {A::kTableName, A::kMessage}},
    {11314, "LEDRA_TRIGGERERROR", "An error occurred during a trigger on the table '%s' - %s", {A::kTableName, A::kMessage}},
    {11949, "LEDRA_SQLPARSE", "SQL parsing error - %s at line %u, column %u", {A::kMessage, A::kLine, A::kColumn}},
    {11950, "LEDRA_SQLEXEC", "SQL execution error - %s", {A::kMessage}},
    {12035, "LEDRA_OLDVERSION", "The table '%s' is not the correct version", {A::kTableName}},
    {12036, "LEDRA_BADSIGNATURE", "The table or backup file '%s' is not valid", {A::kTableName}},
    {12292, "LEDRA_SEARCHCOLREQD", "Invalid field '%s' specified for the index '%s' in the table '%s'", {A::kFieldName, A::kIndexName, A::kTableName}},
    {13060, "LEDRA_TABLEEXISTS", "The table '%s' already exists", {A::kTableName}},
    {15001, "LEDRA_COMPRESS", "Error compressing data", {}},
    {15002, "LEDRA_UNCOMPRESS", "Error uncompressing data", {}},
    {15878, "LEDRA_CANNOTLOADLDDRV", "The locale support for the table '%s' is not available or installed", {A::kTableName}},
}};

// Runs at compile time over neighbouring pairs, which is enough to prove the order of the whole
// table. The loop starts at 1 because each step looks back at the entry before it.
constexpr bool IsSortedByCode() {
  for (std::size_t i = 1; i < kErrorTable.size(); ++i) {
    // Using >= rather than > rejects equal codes too. With two rows for 9729 the search would stop
    // at the first, and the second could never be found.
    if (kErrorTable[i - 1].Code >= kErrorTable[i].Code) return false;
  }
  return true;
}
// A new row must go in at its place by code, or the build stops here. The check also catches an
// array size raised without adding a row: the spare last element would be zero-filled, and its
// code 0 cannot follow 15878.
static_assert(IsSortedByCode(), "the lookup is a binary search");

// Gives the text for one placeholder as a fresh string. A name the raiser left out comes back
// empty, so the message keeps its quotes with nothing between them, as in "Cannot lock the table
// ''".
std::string ArgText(TErrorArg arg, const TErrorContext& context) {
  const TErrorNames& names = context.Names;
  // There is no default label, so compilers that check switches over enums can point out an
  // enumerator added to TErrorArg without a case here.
  switch (arg) {
    // kNone is the first enumerator and so has the value 0, which is what the unlisted slots of an
    // entry's Args are filled with. Such a slot adds no characters to the message.
    case A::kNone: return {};
    case A::kRemoteHost: return names.RemoteHost;
    case A::kUserName: return names.UserName;
    case A::kDatabaseName: return names.DatabaseName;
    case A::kTableName: return names.TableName;
    case A::kFieldName: return names.FieldName;
    case A::kIndexName: return names.IndexName;
    case A::kMessage: return names.Message;
    case A::kProcedureName: return names.ProcedureName;
    case A::kEventName: return names.EventName;
    // Numbers print unsigned, as the texts' "%u" says: a negative value shows its 32-bit pattern.
    case A::kLine: return std::to_string(static_cast<std::uint32_t>(names.Line));
    case A::kColumn: return std::to_string(static_cast<std::uint32_t>(names.Column));
    // The operating-system code is the one item taken from the context itself and not from its
    // names. As with the line and column, a stored -1 would print as 4294967295.
    case A::kOSCode: return std::to_string(static_cast<std::uint32_t>(context.ErrorOSCode));
  }
  // Reached only by a value that matches no enumerator; it yields an empty string, so the function
  // returns on every path.
  return {};
}

}  // namespace

// The entry count is part of the return type, so adding a row means changing 112 here, in the
// table's definition and in the header's declaration together. The reference is to static data and
// stays valid for the whole run.
const std::array<TErrorTableEntry, 112>& ErrorTable() { return kErrorTable; }

// The returned pointer leads into the static table, so callers must not free it and may keep it.
// An entry can be found and still have an empty name or text, as 11284 has no text, so a non-null
// result does not promise a message.
const TErrorTableEntry* FindErrorEntry(TErrorCode code) {
  // Finds the first entry whose code is not below the wanted one. That is the match if there is
  // one, otherwise the place where the code would stand: 9000 is not in the table, and the search
  // stops at 9217.
  auto it = std::lower_bound(kErrorTable.begin(), kErrorTable.end(), code,
                             [](const TErrorTableEntry& entry, TErrorCode wanted) {
                               // lower_bound passes the element first and the searched value
                               // second, which is why the two parameters have different types and
                               // cannot be swapped.
                               return entry.Code < wanted;
                             });
  // The end test must come first, because a code above 15878 leaves the iterator past the last
  // entry, where reading Code would be invalid. The second test turns away a neighbour such as
  // 9217 found for 9000.
  if (it == kErrorTable.end() || it->Code != code) return nullptr;
  return &*it;
}

// Only the code argument selects the text; context.ErrorCode is not read, so the two need not
// agree. For 9729 with index ByName and table Orders, the Args list gives the index first and then
// the table: "Duplicate key found in the index 'ByName' of the table 'Orders'".
std::string FormatErrorMessage(TErrorCode code, const TErrorContext& context) {
  const TErrorTableEntry* entry = FindErrorEntry(code);
  // Covers both a code missing from the table and a listed code with an empty text, such as 0 or
  // 11284. The null test must stay first, since the second test reads through the pointer.
  if (entry == nullptr || entry->Text.empty()) return std::string(kUnknownErrorText);

  // Placeholders are filled by position, never through printf: names may hold '%'.
  std::string message;
  // Counts placeholders, not characters: it moves on by one for each placeholder filled, which
  // ties the order of Args to the order of the placeholders in the text.
  std::size_t next_arg = 0;
  const std::string_view text = entry->Text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The length test comes before the look at the next character, so a '%' at the very end of a
    // text is not read past. A '%' followed by anything but 's' or 'u' is copied as an ordinary
    // character.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'u')) {
      // The slot in Args decides what is inserted; the letter after '%' is not compared with it.
      // Four slots are the limit, which 10051 uses in full with table, message, line and column. A
      // fifth placeholder would vanish from the output without reading beyond the array. Inserted
      // text goes straight to the result and is not scanned again, so a table named "a%s" uses up
      // no slot.
      if (next_arg < entry->Args.size()) message += ArgText(entry->Args[next_arg++], context);
      // Steps over the letter, and the loop's own increment then moves past it; without this the
      // 's' or 'u' would appear after the inserted value.
      ++i;
      continue;
    }
    message += text[i];
  }
  // The cut applies to the filled message, so long names can cost the end of the sentence. A
  // message of 254 characters is kept whole, and one of 300 loses its last 46.
  if (message.size() > kMaxErrorMessageLength) message.resize(kMaxErrorMessageLength);
  return message;
}

}  // namespace dbe
