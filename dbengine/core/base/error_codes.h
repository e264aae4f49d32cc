// The engine's error codes by their symbolic names. High byte: the kind of error; low byte: its
// number within the kind. The texts and names live in the error table (error_table.h).
#pragma once

#include <cstdint>

namespace dbe {

using TErrorCode = std::uint16_t;

inline constexpr TErrorCode LEDRA_NONE = 0;

// Position: beginning or end of table, changed record, no current record, end of BLOB.
inline constexpr TErrorCode LEDRA_BOF = 8705;
inline constexpr TErrorCode LEDRA_EOF = 8706;
inline constexpr TErrorCode LEDRA_KEYORRECDELETED = 8708;
inline constexpr TErrorCode LEDRA_NOCURRREC = 8709;
inline constexpr TErrorCode LEDRA_RECNOTFOUND = 8710;
inline constexpr TErrorCode LEDRA_ENDOFBLOB = 8711;

// Corrupt headers, records, BLOB blocks and index pages.
inline constexpr TErrorCode LEDRA_HEADERCORRUPT = 8961;
inline constexpr TErrorCode LEDRA_FILECORRUPT = 8962;
inline constexpr TErrorCode LEDRA_MEMOCORRUPT = 8963;
inline constexpr TErrorCode LEDRA_INDEXCORRUPT = 8965;

// Read and write failures.
inline constexpr TErrorCode LEDRA_READERR = 9217;
inline constexpr TErrorCode LEDRA_WRITEERR = 9218;

// Limits: record size, table and database full, filters, indexes, fields, BLOBs.
inline constexpr TErrorCode LEDRA_RECTOOBIG = 9477;
inline constexpr TErrorCode LEDRA_TABLEFULL = 9479;
inline constexpr TErrorCode LEDRA_DATABASEFULL = 9480;
inline constexpr TErrorCode LEDRA_INTERNALLIMIT = 9482;
inline constexpr TErrorCode LEDRA_INDEXLIMIT = 9487;
inline constexpr TErrorCode LEDRA_FLDLIMIT = 9492;
inline constexpr TErrorCode LEDRA_OPENBLOBLIMIT = 9494;
inline constexpr TErrorCode LEDRA_BLOBLIMIT = 9498;

// Integrity: duplicate key, minimum, maximum, required value.
inline constexpr TErrorCode LEDRA_KEYVIOL = 9729;
inline constexpr TErrorCode LEDRA_MINVALERR = 9730;
inline constexpr TErrorCode LEDRA_MAXVALERR = 9731;
inline constexpr TErrorCode LEDRA_REQDERR = 9732;

// Invalid requests and definitions; lock-file and table locks.
inline constexpr TErrorCode LEDRA_OUTOFRANGE = 9985;
inline constexpr TErrorCode LEDRA_PRIMARYKEYREDEFINE = 9993;
inline constexpr TErrorCode LEDRA_INVALIDBLOBOFFSET = 9998;
inline constexpr TErrorCode LEDRA_INVALIDFLDTYPE = 10000;
inline constexpr TErrorCode LEDRA_INVALIDVCHKSTRUCT = 10006;
inline constexpr TErrorCode LEDRA_INDEXNAMEREQUIRED = 10010;
inline constexpr TErrorCode LEDRA_INVALIDPASSWORD = 10015;
inline constexpr TErrorCode LEDRA_INVALIDINDEXNAME = 10022;
inline constexpr TErrorCode LEDRA_INVALIDIDXDESC = 10023;
inline constexpr TErrorCode LEDRA_INVALIDKEY = 10026;
inline constexpr TErrorCode LEDRA_INDEXEXISTS = 10027;
inline constexpr TErrorCode LEDRA_INVALIDBLOBLEN = 10029;
inline constexpr TErrorCode LEDRA_INVALIDBLOBHANDLE = 10030;
inline constexpr TErrorCode LEDRA_TABLEOPEN = 10031;
inline constexpr TErrorCode LEDRA_INVALIDFIELDNAME = 10038;
inline constexpr TErrorCode LEDRA_NOSUCHFILTER = 10050;
inline constexpr TErrorCode LEDRA_INVALIDFILTER = 10051;
inline constexpr TErrorCode LEDRA_LOCKREADLOCK = 10221;
inline constexpr TErrorCode LEDRA_LOCKREADUNLOCK = 10222;
inline constexpr TErrorCode LEDRA_LOCKWRITELOCK = 10223;
inline constexpr TErrorCode LEDRA_LOCKWRITEUNLOCK = 10224;
inline constexpr TErrorCode LEDRA_READLOCK = 10225;
inline constexpr TErrorCode LEDRA_READUNLOCK = 10226;
inline constexpr TErrorCode LEDRA_WRITELOCK = 10227;
inline constexpr TErrorCode LEDRA_WRITEUNLOCK = 10228;
inline constexpr TErrorCode LEDRA_TRANSLOCK = 10229;
inline constexpr TErrorCode LEDRA_TRANSUNLOCK = 10230;

// Table and record locks, exclusive access.
inline constexpr TErrorCode LEDRA_LOCKED = 10241;
inline constexpr TErrorCode LEDRA_UNLOCKFAILED = 10242;
inline constexpr TErrorCode LEDRA_NEEDEXCLACCESS = 10253;
inline constexpr TErrorCode LEDRA_RECLOCKFAILED = 10258;

// Rights.
inline constexpr TErrorCode LEDRA_NOTSUFFTABLERIGHTS = 10498;

// BLOB field expected.
inline constexpr TErrorCode LEDRA_NOTABLOB = 10753;

// Operating-system errors.
inline constexpr TErrorCode LEDRA_OSENOENT = 11010;
inline constexpr TErrorCode LEDRA_OSEMFILE = 11012;
inline constexpr TErrorCode LEDRA_OSEACCES = 11013;
inline constexpr TErrorCode LEDRA_OSEBADF = 11014;
inline constexpr TErrorCode LEDRA_OSENOMEM = 11016;
inline constexpr TErrorCode LEDRA_OSENODEV = 11023;
inline constexpr TErrorCode LEDRA_OSENOTSAM = 11025;
inline constexpr TErrorCode LEDRA_OSUNKNOWN = 11047;

// Database server and connection; import, export, stream and trigger failures.
inline constexpr TErrorCode LEDRA_REMOTECOMMLOST = 11276;
inline constexpr TErrorCode LEDRA_REMOTEENCRYPTREQ = 11277;
inline constexpr TErrorCode LEDRA_REMOTEUNKNOWN = 11279;
inline constexpr TErrorCode LEDRA_REMOTECONNECT = 11280;
inline constexpr TErrorCode LEDRA_REMOTENOLOGIN = 11281;
inline constexpr TErrorCode LEDRA_REMOTEMAXCONNECT = 11282;
inline constexpr TErrorCode LEDRA_REMOTEADDRESSBLOCK = 11283;
inline constexpr TErrorCode LEDRA_REMOTECALLBACK = 11284;
inline constexpr TErrorCode LEDRA_REMOTECALLBACKERR = 11285;
inline constexpr TErrorCode LEDRA_REMOTEVERSION = 11286;
inline constexpr TErrorCode LEDRA_REMOTEINVLOGIN = 11287;
inline constexpr TErrorCode LEDRA_REMOTENOTAUTH = 11288;
inline constexpr TErrorCode LEDRA_REMOTENOTADMIN = 11289;
inline constexpr TErrorCode LEDRA_REMOTEINVUSER = 11290;
inline constexpr TErrorCode LEDRA_REMOTENOUSER = 11291;
inline constexpr TErrorCode LEDRA_REMOTEDUPUSER = 11292;
inline constexpr TErrorCode LEDRA_REMOTEINVDB = 11293;
inline constexpr TErrorCode LEDRA_REMOTENODB = 11294;
inline constexpr TErrorCode LEDRA_REMOTEDUPDB = 11295;
inline constexpr TErrorCode LEDRA_REMOTEINVDBUSER = 11296;
inline constexpr TErrorCode LEDRA_REMOTENODBUSER = 11297;
inline constexpr TErrorCode LEDRA_REMOTEDUPDBUSER = 11298;
inline constexpr TErrorCode LEDRA_REMOTEINVREQUEST = 11308;
inline constexpr TErrorCode LEDRA_IMPORTERROR = 11309;
inline constexpr TErrorCode LEDRA_EXPORTERROR = 11310;
inline constexpr TErrorCode LEDRA_LOADSTREAMERROR = 11312;
inline constexpr TErrorCode LEDRA_SAVESTREAMERROR = 11313;
inline constexpr TErrorCode LEDRA_TRIGGERERROR = 11314;

// SQL parsing and execution.
inline constexpr TErrorCode LEDRA_SQLPARSE = 11949;
inline constexpr TErrorCode LEDRA_SQLEXEC = 11950;

// File version and validity.
inline constexpr TErrorCode LEDRA_OLDVERSION = 12035;
inline constexpr TErrorCode LEDRA_BADSIGNATURE = 12036;

// Index field.
inline constexpr TErrorCode LEDRA_SEARCHCOLREQD = 12292;

// Table exists.
inline constexpr TErrorCode LEDRA_TABLEEXISTS = 13060;

// Compression.
inline constexpr TErrorCode LEDRA_COMPRESS = 15001;
inline constexpr TErrorCode LEDRA_UNCOMPRESS = 15002;

// Locale support.
inline constexpr TErrorCode LEDRA_CANNOTLOADLDDRV = 15878;

}  // namespace dbe
