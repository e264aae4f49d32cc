/*
 * Lets one property definition serve both directions: the writer runs only the write callback and
 * keeps its bytes by name, the reader runs only the read callback on those bytes.
 */
#include "platform/classlib/filer.h"

namespace classlib {

void TPropertyWriter::DefineBinaryProperty(const std::string& name, const TStreamProc& /*read*/,
                                           const TStreamProc& write, bool has_data) {
  if (!has_data || !write) return;
  TMemoryStream stream;
  write(stream);
  properties_[name] = stream.Bytes();
}

void TPropertyReader::DefineBinaryProperty(const std::string& name, const TStreamProc& read,
                                           const TStreamProc& /*write*/, bool /*has_data*/) {
  const auto stored = stored_.find(name);
  if (stored == stored_.end() || !read) return;
  TMemoryStream stream;
  if (!stored->second.empty()) {
    stream.WriteBuffer(stored->second.data(), static_cast<std::int64_t>(stored->second.size()));
  }
  // Writing left the position at the end, where the callback would find nothing.
  stream.SetPosition(0);
  read(stream);
}

}  // namespace classlib
