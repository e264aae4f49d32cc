// The plan sections a SELECT writes while it executes, each only when a plan was asked for.
#pragma once

#include <string>

namespace dbe {

class TDataQuery;

// The text broken before column 80 at the last blank, comma or hyphen, with CR LF.
std::string WrapPlanText(const std::string& text);
void WritePlanHeader(TDataQuery& query);
void WriteTablesInvolved(TDataQuery& query);
void WriteResultGeneration(TDataQuery& query);
void WritePlanFooter(TDataQuery& query);

}  // namespace dbe
