// A whole file mapped read-only into memory; unmapped and closed when destroyed.
// The file is opened with read sharing, so other readers and mappings of it coexist. Writers
// of dictionary files replace them by renaming, which leaves an existing mapping intact.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace spell {

class ReadOnlyMapping {
 public:
  // Nothing when the file cannot be opened or mapped, or is empty.
  static std::unique_ptr<ReadOnlyMapping> Map(const std::string& path);
  ~ReadOnlyMapping();

  ReadOnlyMapping(const ReadOnlyMapping&) = delete;
  ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;

  const unsigned char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  ReadOnlyMapping(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  const unsigned char* data_;
  std::size_t size_;
};

}  // namespace spell
