// What a component stores of itself beside its published properties: properties it defines by
// name, each written to and read from a stream of its own. A writer knows the same component
// of the form the written one descends from (its ancestor), so that a property equal to the
// ancestor's can stay out; a reader hands each stored property to the reader defined for it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/classlib/stream.h"

namespace classlib {

class TComponent;

using TStreamProc = std::function<void(TStream& stream)>;

class TFiler {
 public:
  explicit TFiler(const TComponent* ancestor = nullptr) : ancestor_(ancestor) {}
  virtual ~TFiler() = default;
  TFiler(const TFiler&) = delete;
  TFiler& operator=(const TFiler&) = delete;

  // The ancestor form's component, or nullptr.
  const TComponent* Ancestor() const { return ancestor_; }
  // has_data: whether a writer stores the property at all.
  virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& read,
                                    const TStreamProc& write, bool has_data) = 0;

 private:
  const TComponent* ancestor_;
};

// Collects the bytes of each defined property that has data.
class TPropertyWriter final : public TFiler {
 public:
  using TFiler::TFiler;
  void DefineBinaryProperty(const std::string& name, const TStreamProc& read,
                            const TStreamProc& write, bool has_data) override;
  const std::map<std::string, std::vector<std::uint8_t>>& Properties() const {
    return properties_;
  }

 private:
  std::map<std::string, std::vector<std::uint8_t>> properties_;
};

// Hands the stored bytes of each defined property to its reader; properties stored without a
// definition are left alone.
class TPropertyReader final : public TFiler {
 public:
  explicit TPropertyReader(std::map<std::string, std::vector<std::uint8_t>> stored)
      : stored_(std::move(stored)) {}
  void DefineBinaryProperty(const std::string& name, const TStreamProc& read,
                            const TStreamProc& write, bool has_data) override;

 private:
  std::map<std::string, std::vector<std::uint8_t>> stored_;
};

}  // namespace classlib
