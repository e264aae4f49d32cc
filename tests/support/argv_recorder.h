// A small program for tests of code that starts other programs: a script that writes the
// arguments it was started with, one per line, to a record file, and the folder it was started
// in to a second one. Started detached, it is
// waited for through the record, which appears whole (written aside, then renamed).
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class ArgvRecorder {
 public:
  // Writes the program at program_path; its record goes beside it.
  explicit ArgvRecorder(std::string program_path)
      : program_(std::move(program_path)), record_(program_ + ".argv") {
    std::ofstream(program_) << "#!/bin/sh\npwd -P > \"" << record_ << ".cwd\"\n"
                            << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << record_
                            << ".tmp\" && mv \"" << record_ << ".tmp\" \"" << record_ << "\"\n";
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }

  const std::string& program() const { return program_; }
  bool WasStarted() const { return std::filesystem::exists(record_); }
  // The folder the program was started in, once WaitForArguments has seen it run.
  std::string WorkingFolder() const {
    std::string folder;
    std::getline(std::ifstream(record_ + ".cwd"), folder);
    return folder;
  }

  // The arguments of the one start, once the program has run; empty, with WasStarted() false,
  // when it did not run within 10 seconds.
  std::vector<std::string> WaitForArguments() {
    for (int i = 0; i < 1000 && !WasStarted(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> arguments;
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) arguments.push_back(line);
    return arguments;
  }

 private:
  std::string program_;
  std::string record_;
};

}  // namespace testing_support
