// A clip-store host without a desktop, for the generator's tool and benchmarks: errors and
// messages go to standard error, questions are answered yes, options keep their defaults.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <string>

#include "clipstore/clip_store_host.h"
#include "tools/clip_db_generator/clip_db_generator.h"

namespace clipgen {

// Takes the place of the user interface: the store calls these methods, and the owner of the host
// asks Failed() afterwards whether anything was reported. The flag is never cleared, so a new run
// needs a new host. Option values live in the public maps, where a caller can preset them before
// the store reads them.
class QuietHost : public clipstore::ClipStoreHost {
 public:
  void ShowMessage(const std::string& text) override { Report(text); }
  void ShowInformationMessage(const std::string&, const std::string&) override {}
  void ShowStatusMessageError(const std::string& text, bool) override { Report(text); }
  // Returns to the caller instead of ending the process, so the calling code runs on; the exit
  // code is dropped and only the failure is kept.
  void ExitProcess(int) override { failed_ = true; }
  void ShowBox(const std::string& text, const std::string&, BoxIcon) override { Report(text); }
  bool Confirm(const std::string&, BoxIcon) override { return true; }
  // A name that was never set reads as 0, and find() avoids adding it to the map.
  std::int64_t OptionNumber(const std::string& name) const override {
    const auto it = numbers.find(name);
    return it == numbers.end() ? 0 : it->second;
  }
  void SetOptionNumber(const std::string& name, std::int64_t value) override { numbers[name] = value; }
  bool OptionChecked(const std::string& name) const override {
    const auto it = checks.find(name);
    return it != checks.end() && it->second;
  }
  void SetOptionChecked(const std::string& name, bool on) override { checks[name] = on; }
  // Both clocks give the same fixed moment, so records made in different runs carry equal times.
  classlib::TDateTime GetNewRecordDateTime() const override { return kGeneratedNow; }
  classlib::TDateTime GetCurrentDateTime() const override { return kGeneratedNow; }
  int SelectedClipCount() const override { return 0; }
  void CollectSelectedClipIds(std::deque<std::int32_t>&) const override {}
  void RequestFilterUpdate(int, bool) override {}
  std::string ExternalImageRoot() const override { return image_root; }

  bool Failed() const { return failed_; }

  std::map<std::string, std::int64_t> numbers;
  std::map<std::string, bool> checks{{"CheckBoxShowRecursive", true}};
  std::string image_root;

 private:
  void Report(const std::string& text) {
    failed_ = true;
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  bool failed_ = false;
};

}  // namespace clipgen
