// CPSAPIT: the executable file of a process, from its process id, for telling which program a
// clip came from. The first route reads the process's executable link ("/proc/<pid>/exe"),
// the second its command name ("/proc/<pid>/comm"), which a process of another user still
// shows. GUI thread; one object for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CPSAPIT {
 public:
  CPSAPIT() = default;

  // Checks that the process table can be read; when not, tells the user once in a message box
  // and returns false. Lookups before a successful load give "failed0".
  bool LoadPsapi();

  // True when a name was found: the executable's full path (fullPath) or its file name, cut
  // to bufferSize - 1 characters as a C buffer of that size would hold it. The buffer means
  // something also on false: empty for a process that does not exist, "pid#<id>" when the
  // process could not be looked at, "failed0" or "failed2" when the table could not be read.
  bool GetProcessNameByPid(std::int32_t processId, std::string& buffer, std::size_t bufferSize,
                           bool fullPath);

  // Off: only the command-name route runs.
  void setUsePsapi(bool use) { use_psapi_ = use; }

 private:
  bool use_psapi_ = true;
  bool loaded_ = false;
};
