// Set operations on clips: one SQL statement over a condition (delete, delete the clips' image
// files, move, set fields, select), and selections turned into conditions of at most 50 ids.
#include <algorithm>
#include <filesystem>
#include <set>

#include "clipstore/clip_store.h"
#include "clipstore/error_reports.h"
#include "platform/classlib/database_error.h"
#include "platform/os/files.h"
#include "util/file_list_entry.h"
#include "util/kv_file_delete.h"

namespace clipstore {

namespace {

constexpr int kIdsPerStatement = 50;

// The path with links and "." / ".." resolved as far as it exists, on disk's names.
std::filesystem::path Resolved(const std::string& path) {
  // On an error the result is an empty path, which IsInside rejects.
  std::error_code ignored;
  return std::filesystem::weakly_canonical(std::filesystem::path(os::ToNativePath(path)), ignored);
}

// Compares whole path components, so "/data/img2/a.png" is not inside "/data/img" although the
// text begins alike. The root itself does not count as inside: at least one component must follow
// it.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& root) {
  if (root.empty() || path.empty()) return false;
  auto it = path.begin();
  for (const auto& part : root) {
    if (part.empty()) continue;  // the trailing delimiter of a folder
    if (it == path.end() || *it != part) return false;
    ++it;
  }
  return it != path.end();
}

}  // namespace

// Runs one statement on the shared query LEDRAQueryClips, whose previous result is closed by this.
// With post_first, an edit or insert pending in TableClips is stored first, so that the statement
// works on the row as edited.
void ClipStore::RunClipsStatement(const std::string& sql, bool post_first) {
  if (post_first && (TableClips.State() == classlib::dsEdit ||
                     TableClips.State() == classlib::dsInsert)) {
    TableClips.Post();
  }
  LEDRAQueryClips.Close();
  LEDRAQueryClips.SQL().Clear();
  LEDRAQueryClips.SQL().Add(sql);
  LEDRAQueryClips.ExecSQL();
}

void ClipStore::DeleteUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table) {
  // An empty condition would delete the whole table.
  if (condition.empty()) return;
  // The image files come first: their paths are read from the very rows the statement below
  // deletes.
  if (&table == &TableClips) DeleteImageFilesForClipsMatchingSqlFilter(condition, table);
  Reported(host_, "EX28", "EX29", "DeleteUsingSqlFilter", [&] {
    RunClipsStatement("DELETE FROM " + table.TableName() + " WHERE " + condition);
  });
}

// Collects the paths named by the matching rows, then those named by the remaining rows, and
// deletes files found only in the first list. Both queries finish before the first file is
// touched, so a query that throws costs no file.
void ClipStore::DeleteImageFilesForClipsMatchingSqlFilter(const std::string& condition,
                                                          dbc::TLEDRATable& table) {
  Reported(host_, "EXDE28", "EXDE29", "DeleteImageFilesForClipsMatchingSqlFilter", [&] {
    std::vector<std::string> paths;
    RunClipsStatement("SELECT FileCount,FileList FROM " + table.TableName() + " WHERE " + "(" +
                      condition + ") AND (FileCount>0)");
    try {
      if (LEDRAQueryClips.Active() && !LEDRAQueryClips.IsEmpty()) {
        LEDRAQueryClips.First();
        while (!LEDRAQueryClips.Eof()) {
          paths.push_back(util::SplitFileListEntry(LEDRAQueryClips.FieldByName("FileList").AsString()));
          LEDRAQueryClips.Next();
        }
      }
    } catch (...) {
      // Closes the shared query before the error goes on, so that no half-read result stays open.
      LEDRAQueryClips.Close();
      throw;
    }
    LEDRAQueryClips.Close();
    const bool to_recycle_bin = host_.OptionChecked("CheckBoxExternalFileDeleteToRecycleBin");
    if (paths.empty()) return;
    // A later capture of the same image on the same day gets the same file name: a file that
    // a row outside the condition still names stays.
    std::set<std::string> kept;
    LEDRAQueryClipHelper.Close();
    LEDRAQueryClipHelper.SQL().SetText("SELECT FileList FROM " + table.TableName() +
                                       " WHERE (FileCount>0) AND NOT (" + condition + ")");
    LEDRAQueryClipHelper.ExecSQL();
    if (LEDRAQueryClipHelper.Active() && !LEDRAQueryClipHelper.IsEmpty()) {
      LEDRAQueryClipHelper.First();
      while (!LEDRAQueryClipHelper.Eof()) {
        kept.insert(util::SplitFileListEntry(LEDRAQueryClipHelper.FieldByName("FileList").AsString()));
        LEDRAQueryClipHelper.Next();
      }
    }
    LEDRAQueryClipHelper.Close();
    std::set<std::string> done;
    for (const std::string& path : paths) {
      // Skips empty paths, files still in use by other rows, and repeats: insert reports false
      // when two deleted rows name the same file.
      if (path.empty() || kept.count(path) != 0 || !done.insert(path).second) continue;
      DeleteExternalImageFile(path, to_recycle_bin);
    }
  });
}

void ClipStore::DeleteExternalImageFile(const std::string& stored_path, bool to_recycle_bin) {
  std::string path = stored_path;
  // Stored paths may use backslashes; the checks and the deletion below work with "/".
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!os::IsFile(path)) return;
  // Only files the program stored itself: never a path a row names elsewhere on the disk.
  if (!IsInside(Resolved(path), Resolved(host_.ExternalImageRoot()))) return;
  if (to_recycle_bin) {
    Kvb_RecycleFile(path);
  } else {
    os::DeleteFile(path);
  }
}

// Sets ParentId and ParentGroup together, since each row carries its group's title beside the id.
// The statement does not set ModificationDateTime, so a move does not restart the age that the
// maintenance goes by. An empty condition is refused, as it would leave the WHERE clause without a
// test.
void ClipStore::MoveUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table,
                                   std::int32_t group_id, const std::string& group_title) {
  if (condition.empty()) return;
  Reported(host_, "EX30", "EX31", "MoveUsingSqlFilter", [&] {
    RunClipsStatement("UPDATE " + table.TableName() + " SET ParentId=" + std::to_string(group_id) +
                      ",ParentGroup=" + QuoteSqlString(group_title) + " WHERE " + condition);
  });
}

// The assignments go into the statement as they are, so text values in them must already be quoted
// for SQL.
void ClipStore::SetUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table,
                                  const std::string& assignments) {
  if (condition.empty()) return;
  Reported(host_, "EX33b", "EX33b2", "SetUsingSqlFilter", [&] {
    RunClipsStatement("UPDATE " + table.TableName() + " SET " + assignments + " WHERE " +
                      condition);
  });
}

// Here an empty condition is allowed and selects the whole table. The result is left open in
// LEDRAQueryClips for the caller and lasts until the next statement run on that query.
void ClipStore::SelectClipsUsingSqlFilter(const std::string& condition, dbc::TLEDRATable& table,
                                          std::int32_t row_limit) {
  Reported(host_, "EX32", "EX33", "SelectClipsUsingSqlFilter", [&] {
    LEDRAQueryClips.Close();
    LEDRAQueryClips.SQL().Clear();
    LEDRAQueryClips.SQL().Add("SELECT * FROM " + table.TableName() +
                              (condition.empty() ? "" : " WHERE " + condition));
    if (row_limit > 0) LEDRAQueryClips.SQL().Add("TOP " + std::to_string(row_limit));
    LEDRAQueryClips.ExecSQL();
  });
}

// Takes up to count ids off the front of the list: from 4, 7, 9 and a count of 2 it makes "Index=4
// OR Index=7" and leaves 9. The terms are joined by OR, so callers must put the batch in
// parentheses before adding an AND.
std::string ClipStore::TakeIndexFilterBatch(std::deque<std::int32_t>& list, int count) {
  std::string batch;
  for (int taken = 0; taken < count && !list.empty(); ++taken) {
    batch += (batch.empty() ? "Index=" : " OR Index=") + std::to_string(list.front());
    list.pop_front();
  }
  return batch;
}

// Moves the clips in SelectedClipIds to a group, or deletes them when group_id is -1, and leaves
// the list empty. In a deletion each batch is first cleared of its unprotected clips in the
// recycle bin; whatever remains is moved to "Ungrouped".
void ClipStore::MoveSelectedClipsToGroup(std::int32_t group_id) {
  if (SelectedClipIds.empty()) {
    host_.ShowBox("Please select some items to move/delete.", "Information",
                  ClipStoreHost::BoxIcon::kInformation);
    return;
  }
  host_.SetClearSelectionAfterFilter(true);
  host_.BeginClipGridUpdate();
  const std::string title = group_id == -1 ? "Ungrouped" : GetGroupTitle(group_id);
  const std::int32_t target = group_id == -1 ? GroupIdUngrouped : group_id;
  // 120 ids make batches of 50, 50 and 20.
  while (!SelectedClipIds.empty()) {
    const std::string batch = TakeIndexFilterBatch(SelectedClipIds, kIdsPerStatement);
    if (group_id == -1) {
      // Clips already in the recycle bin go for good; protected ones are moved instead.
      DeleteUsingSqlFilter("(" + batch + ") AND (" + RecycleBinCondition() + ")" +
                               " AND NOT (Protected=true)",
                           TableClips);
    }
    // Must follow the deletion, which judges clips by the group they are in before this changes
    // it. Ids already deleted simply match no row.
    MoveUsingSqlFilter("(" + batch + ")", TableClips, target, title);
  }
  host_.EndClipGridUpdate();
}

// Uses up SelectedClipIds like the move, but an empty list passes without a box.
void ClipStore::SetSelectedClips(const std::string& assignments) {
  if (SelectedClipIds.empty()) return;
  host_.BeginClipGridUpdate();
  while (!SelectedClipIds.empty()) {
    SetUsingSqlFilter("(" + TakeIndexFilterBatch(SelectedClipIds, kIdsPerStatement) + ")",
                      TableClips, assignments);
  }
  host_.EndClipGridUpdate();
}

// Replaces whatever was in SelectedClipIds by the one clip, so that the batch methods can be used
// for it.
bool ClipStore::MoveSelectedClipsToGroupId(std::int32_t clip_id, std::int32_t group_id,
                                           const std::string& assignments) {
  SelectedClipIds.clear();
  SelectedClipIds.push_back(clip_id);
  host_.RememberFocusedGridRow();
  host_.BeginGroupTreeUpdate();
  MoveSelectedClipsToGroup(group_id);
  if (!assignments.empty()) {
    // The move has used up the list, so the id is put in again.
    SelectedClipIds.clear();
    SelectedClipIds.push_back(clip_id);
    SetSelectedClips(assignments);
  }
  host_.RequestFilterUpdate(100, true);
  host_.EndGroupTreeUpdate();
  return true;
}

// Deletes the row for good wherever it lies, with no test of the recycle bin or of protection.
bool ClipStore::DeleteClipByIndex(std::int32_t clip_id) {
  DeleteUsingSqlFilter("(Index=" + std::to_string(clip_id) + ")", TableClips);
  return true;
}

// Matches only clips whose ParentId is this group; clips in its subgroups stay. Favorites are not
// exempt.
bool ClipStore::DeleteUnprotectedClipsOfGroup(std::int32_t group_id) {
  DeleteUsingSqlFilter("((NOT Protected=true) AND ParentId=" + std::to_string(group_id) + ")",
                       TableClips);
  return true;
}

// Uses the helper query, so a result open in LEDRAQueryClips is left alone. An unknown id gives an
// empty title.
std::string ClipStore::GetGroupTitle(std::int32_t group_id) {
  LEDRAQueryClipHelper.Close();
  LEDRAQueryClipHelper.SQL().SetText("SELECT Title FROM " + TableGroups.TableName() +
                                     " WHERE Index=" + std::to_string(group_id));
  LEDRAQueryClipHelper.ExecSQL();
  std::string title;
  if (LEDRAQueryClipHelper.Active() && !LEDRAQueryClipHelper.IsEmpty()) {
    LEDRAQueryClipHelper.First();
    title = LEDRAQueryClipHelper.FieldByName("Title").AsString();
  }
  LEDRAQueryClipHelper.Close();
  return title;
}

}  // namespace clipstore
