#include "dbengine/core/base/safe_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace dbe {
namespace {

class Handle : public TSafeObject {
 public:
  int payload = 7;
};

// A handle that is not the first base of its class.
class Other {
 public:
  virtual ~Other() = default;
  int other = 1;
};
class MixedHandle : public Other, public TSafeObject {};

TEST(SafeObject, LiveHandlesAreValid) {
  Handle handle;
  EXPECT_TRUE(IsValid(&handle));
  auto mixed = std::make_unique<MixedHandle>();
  EXPECT_TRUE(IsValid(mixed.get()));
}

TEST(SafeObject, NullAndForeignPointersAreInvalid) {
  EXPECT_FALSE(IsValid(nullptr));
  int foreign = 0;
  EXPECT_FALSE(IsValid(reinterpret_cast<const TSafeObject*>(&foreign)));
}

// Under AddressSanitizer a read of the freed object would be reported here.
TEST(SafeObject, FreedHandleIsInvalid) {
  auto handle = std::make_unique<Handle>();
  const TSafeObject* address = handle.get();
  handle.reset();
  EXPECT_FALSE(IsValid(address));
}

TEST(SafeObject, TestedFromAnotherThread) {
  auto handle = std::make_unique<Handle>();
  const TSafeObject* address = handle.get();
  bool valid = false;
  std::thread([&] { valid = IsValid(address); }).join();
  EXPECT_TRUE(valid);
  handle.reset();
  std::thread([&] { valid = IsValid(address); }).join();
  EXPECT_FALSE(valid);
}

}  // namespace
}  // namespace dbe
