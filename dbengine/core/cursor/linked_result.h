// A dataset component's private copy of a result: a session of its own, a directory of that
// session and a cursor on it. The cursor whose result it copies owns it and frees it on close.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace dbe {

class TDataCursor;
class TDataDirectory;
class TDataEngine;
class TDataSession;

class TLinkedResult {
 public:
  // Opens the database (name and path as the session's OpenDirectory takes them) in a new
  // session of the engine and creates a closed cursor on it; the caller names, creates and
  // opens its table.
  TLinkedResult(TDataEngine& engine, const std::string& database_name, const std::string& path);
  // Closes and frees the cursor, then the directory, then the session.
  ~TLinkedResult();
  TLinkedResult(const TLinkedResult&) = delete;
  TLinkedResult& operator=(const TLinkedResult&) = delete;

  TDataSession& Session() const { return *session_; }
  TDataDirectory& Directory() const { return *directory_; }
  TDataCursor& Cursor() const { return *cursor_; }

 private:
  // Frees the session through its engine, which owns it.
  struct TSessionRelease {
    TDataEngine* Engine;
    void operator()(TDataSession* session) const;
  };

  std::unique_ptr<TDataSession, TSessionRelease> session_;
  TDataDirectory* directory_ = nullptr;  // the session's; closed through it
  std::unique_ptr<TDataCursor> cursor_;
};

}  // namespace dbe
