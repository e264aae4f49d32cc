// TTextFileHandle: an outside file (an import text file) opened for reading through the
// engine's file registry, closed when it goes. Failures raise the engine's file errors naming
// the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dbe {

class TBaseFile;
class TDataEngine;

class TTextFileHandle {
 public:
  TTextFileHandle(TDataEngine& engine, std::string name);
  ~TTextFileHandle();
  TTextFileHandle(const TTextFileHandle&) = delete;
  TTextFileHandle& operator=(const TTextFileHandle&) = delete;

  // Up to bytes.size() bytes from the current position; how many were read.
  std::size_t Read(std::span<std::uint8_t> bytes);
  // The file's size; the position goes back to the start.
  std::int64_t Size();

 private:
  [[noreturn]] void Raise(std::int32_t negated_code) const;

  TDataEngine& engine_;
  std::string name_;
  TBaseFile* file_ = nullptr;
  std::int32_t handle_ = 0;
};

}  // namespace dbe
