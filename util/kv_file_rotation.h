// Trimming a folder to its newest files, as the clip store does with its backups.
#pragma once

#include <string>
#include <vector>

// Deletes the oldest files (by creation time) of `folder` whose names match the wildcard mask
// until at most `keep` remain; sub-folders are never touched. Stops early at a file that cannot
// be deleted, so an undeletable oldest file cannot hold the caller in a loop.
void Kvb_DeleteOldestFiles(const std::string& folder, const std::string& mask, int keep);

// The names (without the folder) of the files of `folder` whose names match the wildcard mask,
// oldest first by creation time (of equal times, in listing order); none for a folder that
// cannot be listed.
std::vector<std::string> Kvb_MatchingFilesOldestFirst(const std::string& folder,
                                                      const std::string& mask);
