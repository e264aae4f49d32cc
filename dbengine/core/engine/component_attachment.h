// What the component layer hangs on an engine object it wraps (a session, a directory, a
// cursor): the engine object owns it and frees it first thing in its own destructor, so a
// wrapper never outlives the object it shows.
#pragma once

namespace dbe {

class TComponentAttachment {
 public:
  TComponentAttachment() = default;
  virtual ~TComponentAttachment() = default;
  TComponentAttachment(const TComponentAttachment&) = delete;
  TComponentAttachment& operator=(const TComponentAttachment&) = delete;
};

}  // namespace dbe
