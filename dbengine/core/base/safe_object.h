// The base of every engine handle that callers hold (sessions, directories, cursors, BLOB
// buffers, statements), so that a handle can be tested before use.
// Live objects are kept in a process-wide registry: the test looks the address up and never
// reads the object, so a freed or foreign pointer tests invalid without touching its memory.
// Thread-safe.
#pragma once

namespace dbe {

class TSafeObject {
 public:
  TSafeObject();
  virtual ~TSafeObject();
  TSafeObject(const TSafeObject&) = delete;
  TSafeObject& operator=(const TSafeObject&) = delete;
};

// False for nullptr and for any address that is not a live TSafeObject (a foreign pointer is
// cast to TSafeObject* by the caller). An address reused by a new handle tests valid again, as
// the new handle is.
bool IsValid(const TSafeObject* object);

}  // namespace dbe
