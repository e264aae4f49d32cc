#include "util/process_names.h"

#include <unistd.h>

#include <fstream>
#include <string_view>

#include "platform/desktop/message_box.h"
#include "platform/os/files.h"

namespace {

constexpr const char* kProcessTable = "/proc";

std::string ProcessFolder(std::int32_t processId) {
  return std::string(kProcessTable) + "/" + std::to_string(processId);
}

void CopyCut(std::string_view name, std::string& buffer, std::size_t bufferSize) {
  buffer.assign(name.substr(0, bufferSize == 0 ? 0 : bufferSize - 1));
}

// The target of the process's executable link; empty when it cannot be read (the process
// belongs to another user, is a kernel thread or has ended).
std::string ExecutablePath(std::int32_t processId) {
  std::string target(4096, '\0');
  const std::string link = ProcessFolder(processId) + "/exe";
  const ssize_t length = readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return {};
  target.resize(static_cast<std::size_t>(length));
  return os::FromNativePath(target);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The second route, the command name every process shows. Leaves the buffer alone when the
// process is not found.
bool FindCommandName(std::int32_t processId, std::string& buffer, std::size_t bufferSize) {
  std::ifstream in(ProcessFolder(processId) + "/comm");
  std::string name;
  if (!std::getline(in, name) || name.empty()) return false;
  CopyCut(os::FromNativePath(name), buffer, bufferSize);
  return true;
}

}  // namespace

bool CPSAPIT::LoadPsapi() {
  if (!use_psapi_) return true;
  loaded_ = access(kProcessTable, R_OK | X_OK) == 0 && os::IsDirectory("/proc/self");
  if (!loaded_) {
    desktop::ShowMessageBox("ATTENTION: FAILED to load needed DLL (PSAPI.DLL)", "ERROR",
                            desktop::MessageBoxButtons::kOk);
  }
  return loaded_;
}

bool CPSAPIT::GetProcessNameByPid(std::int32_t processId, std::string& buffer,
                                  std::size_t bufferSize, bool fullPath) {
  if (!use_psapi_) return processId > 0 && FindCommandName(processId, buffer, bufferSize);
  if (!loaded_) {
    CopyCut("failed0", buffer, bufferSize);
    return false;
  }
  if (!os::IsDirectory(kProcessTable)) {
    CopyCut("failed2", buffer, bufferSize);
    return false;
  }
  buffer.clear();
  // Only positive ids name a process; "/proc/self" and the like are not asked for.
  if (processId <= 0 || !os::IsDirectory(ProcessFolder(processId))) return false;

  CopyCut("pid#" + std::to_string(processId), buffer, bufferSize);
  const std::string path = ExecutablePath(processId);
  if (path.empty()) return FindCommandName(processId, buffer, bufferSize);
  CopyCut(fullPath ? path : BaseName(path), buffer, bufferSize);
  return true;
}
