/*
 * Runs the commands that begin with s on one cursor that stays open between calls, together with
 * its directory. sopen makes both; before it, the other commands except sclose go unanswered. Rows
 * are described, walked and modified through the shared_read helpers, and an engine error becomes
 * a fail answer with its code.
 */
#include "shared_read_commands.h"

#include <memory>

#include "../shared_read_table.h"
#include "dbengine/core/cursor/data_cursor.h"
#include "dbengine/core/engine/data_directory.h"
#include "dbengine/core/engine/data_engine.h"
#include "dbengine/core/engine/engine_error.h"
#include "dbengine/core/engine/engine_instance.h"

namespace testing_support {
namespace {

struct Reader {
  std::unique_ptr<dbe::TDataDirectory> directory;
  std::unique_ptr<dbe::TDataCursor> cursor;
};

Reader& TheReader() {
  static Reader reader;
  return reader;
}

}  // namespace

std::optional<std::string> RunSharedReadCommand(const std::string& command, std::istream& in) {
  if (command.empty() || command[0] != 's' || dbe::GetEngineInstance() == nullptr) {
    return std::nullopt;
  }
  Reader& reader = TheReader();
  try {
    if (command == "sopen") {
      std::string path;
      std::getline(in >> std::ws, path);
      // The old cursor goes before the assignment below destroys the directory it stands on.
      reader.cursor.reset();
      reader.directory = std::make_unique<dbe::TDataDirectory>(
          *dbe::GetEngineInstance()->DataEngine().CreateSession(), path, "shared");
      reader.cursor = std::make_unique<dbe::TDataCursor>(*reader.directory);
      reader.cursor->Open(dbe::shared_read::kTableName, false);
      return "ok";
    }
    if (command == "sclose") {
      reader.cursor.reset();
      // Released after the cursor, which was built on it.
      reader.directory.reset();
      return "ok";
    }
    if (!reader.cursor) return std::nullopt;
    if (command == "srow") {
      std::int32_t id = 0;
      in >> id;
      return dbe::shared_read::Describe(*reader.cursor, id);
    }
    if (command == "sorder") return dbe::shared_read::RankOrder(*reader.cursor);
    if (command == "sbegin") {
      // snext continues from the position left here, so a walk in rank order starts with sbegin.
      reader.cursor->SetIndexNumber(dbe::shared_read::kByRank);
      reader.cursor->SetToBegin();
      return "ok";
    }
    if (command == "snext") return dbe::shared_read::NextInRankOrder(*reader.cursor);
    if (command == "smodify") {  // smodify <id> <rank> <body size> <body seed> <note>
      std::int32_t id = 0;
      std::size_t body_size = 0;
      int seed = 0;
      dbe::shared_read::TRow row;
      in >> id >> row.Rank >> body_size >> seed >> row.Note;
      // The command carries a size and a seed in place of the body's bytes. The seed is cut to 8
      // bits: 300 gives the same body as 44.
      row.Body = dbe::shared_read::Body(body_size, static_cast<std::uint8_t>(seed));
      dbe::shared_read::Modify(*reader.cursor, id, row);
      return "ok";
    }
    return std::nullopt;
  } catch (const dbe::ELEDRAEngineError& error) {
    return "fail " + std::to_string(error.ErrorCode());
  }
}

}  // namespace testing_support
