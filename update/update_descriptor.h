// The update descriptor: the small "*.fhupdate" text file beside the program that names its web
// page, the address of the remote version file and the installed version, in tag lines.
#pragma once

#include <string>

// The first entry of the folder matching "*.fhupdate" that is not a folder, as folder + "/" +
// name; empty when there is none.
std::string KV_FindUpdateDescriptorFile(const std::string& folder);

// Empties the three outputs, then reads every line: "<WebPage>", "<VersionFileRemote>" and
// "<Version>" values, the last line of each winning. True when a web page value was found;
// false also when the file cannot be opened.
bool KV_ReadLocalUpdateDescriptor(const std::string& path, std::string& web_page,
                                  std::string& version, std::string& version_file_address);

// Finds the folder's descriptor and reads it; without one the outputs keep what they held and
// the result is false.
bool KV_ReadUpdateDescriptorInFolder(const std::string& folder, std::string& web_page,
                                     std::string& version, std::string& version_file_address);
