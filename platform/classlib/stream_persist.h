// The class library's stream-persistence interface: an object that writes itself to a stream
// and reads itself back from one (a picture, a list of strings). A parameter takes such an
// object's saved bytes as its value.
#pragma once

namespace classlib {

class TStream;

class IStreamPersist {
 public:
  virtual ~IStreamPersist() = default;
  // Reads the object from the stream's current position.
  virtual void LoadFromStream(TStream& stream) = 0;
  // Writes the object at the stream's current position.
  virtual void SaveToStream(TStream& stream) = 0;

 protected:
  IStreamPersist() = default;
  IStreamPersist(const IStreamPersist&) = default;
  IStreamPersist& operator=(const IStreamPersist&) = default;
};

}  // namespace classlib
