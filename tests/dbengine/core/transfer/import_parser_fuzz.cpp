/*
 * Drives the tokenizer over one arbitrary input and returns false as soon as it stalls, runs past
 * the text or reports an impossible position. The loop is bounded by the text's length, so a
 * tokenizer that stops advancing cannot hang the run. A line counter kept beside the parser's own
 * is what an engine error is checked against.
 */
#include "import_parser_fuzz.h"

#include <string_view>

#include "dbengine/core/transfer/import_parser.h"
#include "dbengine/core/engine/engine_error.h"

namespace dbe::testing {

bool FuzzImportParserOnce(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return true;
  TImportParser parser(nullptr);
  parser.Delimiter = static_cast<char>(data[0]);
  parser.ErrorCode = LEDRA_IMPORTERROR;
  parser.SourceName = "import data";
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  parser.SetSource(text, 7);
  std::int32_t lines = 7;
  try {
    // Every token but the end consumes at least one character.
    for (std::size_t tokens = 0; tokens <= text.size(); ++tokens) {
      const std::size_t before = parser.ScanPos();
      const int type = parser.NextToken();
      if (parser.TokenStart() > parser.ScanPos() || parser.ScanPos() > text.size()) return false;
      // The end may be found after skipping blanks, so the position has either not moved or
      // started on a space.
      if (type == kImportEnd) return parser.ScanPos() == before || text[before] == ' ';
      if (parser.ScanPos() == before) return false;
      // Undoubling quotes can only shorten a value.
      if (parser.GetTokenString().size() > parser.ScanPos() - parser.TokenStart()) return false;
      if (type == kImportLineFeed) {
        parser.NextLine();
        ++lines;
      }
    }
    return false;  // more tokens than characters
  } catch (const ELEDRAEngineError& error) {
    return error.ErrorCode() == LEDRA_IMPORTERROR && error.ErrorLine() == lines &&
           error.ErrorColumn() >= 1 && static_cast<std::size_t>(error.ErrorColumn()) <= text.size();
  }
}

}  // namespace dbe::testing
