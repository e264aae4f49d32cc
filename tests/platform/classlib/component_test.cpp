// Components (owner lists, free notifications, loading) and variants.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/classlib/collection.h"
#include "platform/classlib/component.h"
#include "platform/classlib/convert_error.h"
#include "platform/classlib/variant.h"

namespace classlib {
namespace {

// Records the name of each component whose removal it is told of, whether as its owner or through
// FreeNotification. The name is copied during the call, because the component is being destroyed.
class Watcher : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<std::string> removed;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation == opRemove) removed.push_back(component->Name());
  }
};

TEST(ComponentTest, OwnerListsAndFreeNotifications) {
  Watcher owner;
  auto child = std::make_unique<TComponent>(&owner);
  child->SetName("Child");
  Watcher other;
  child->FreeNotification(&other);
  // Names are found without regard to case.
  EXPECT_EQ(owner.FindComponent("child"), child.get());
  child.reset();
  EXPECT_TRUE(owner.Components().empty());
  EXPECT_EQ(owner.removed, std::vector<std::string>{"Child"});
  EXPECT_EQ(other.removed, std::vector<std::string>{"Child"});

  auto survivor = std::make_unique<TComponent>();
  {
    // Both locals die before survivor, child2 first, so it has left its owner's list by the time
    // the owner goes. The owner must also withdraw from survivor's notifications, or survivor's
    // own destruction at the end of the test would call a dead object.
    TComponent short_owner;
    TComponent child2(&short_owner);
    survivor->FreeNotification(&short_owner);
  }
  EXPECT_EQ(survivor->Owner(), nullptr);
}

TEST(ComponentTest, LoadingEndsInLoaded) {
  TComponent component;
  component.BeginLoading();
  EXPECT_TRUE(component.HasState(csLoading));
  component.Loaded();
  EXPECT_FALSE(component.HasState(csLoading));
}

struct Item : TCollectionItem {
  explicit Item(std::string n) : name(std::move(n)) {}
  std::string DisplayName() const override { return name; }
  std::string name;
};

// Counts the change reports, so a test can tell one report for a whole bracket from one for each
// Add.
struct Items : TCollection<Item> {
  int updates = 0;
  void Update(TCollectionItem*) override { ++updates; }
};

TEST(CollectionTest, ItemsKeepIdsAndUpdatesWaitForTheBracket) {
  Items items;
  items.BeginUpdate();
  Item& a = items.Add("a");
  Item& b = items.Add("b");
  EXPECT_EQ(items.updates, 0);
  items.EndUpdate();
  EXPECT_EQ(items.updates, 1);
  EXPECT_EQ(b.Index(), 1);
  // The id is taken before the delete because the index changes: b moves from 1 to 0 but is still
  // found by its id.
  const int id_b = b.ID();
  items.Delete(a.Index());
  EXPECT_EQ(items.FindID(id_b)->Index(), 0);
  EXPECT_EQ(items.FindID(id_b)->DisplayName(), "b");
  EXPECT_THROW(items[1], std::out_of_range);
}

TEST(VariantTest, Conversions) {
  EXPECT_EQ(TVariant("42").AsInteger(), 42);
  EXPECT_EQ(TVariant(42).AsString(), "42");
  EXPECT_EQ(TVariant(true).AsString(), "True");
  EXPECT_TRUE(TVariant("true").AsBoolean());
  // Currency is an integer count of ten-thousandths: 12345 / 10000 = 1.2345.
  EXPECT_EQ(TVariant::FromCurrency(12345).AsFloat(), 1.2345);
  EXPECT_EQ(TVariant(2.5).AsInt64(), 2);  // banker's rounding of the class library
  EXPECT_EQ(TVariant::Null().AsString(), "");
  // Null reads as empty text but has no number. The error types differ: EConvertError is for text
  // that is no number, EVariantError for Null or a value too large for an int, such as 2^40.
  EXPECT_THROW(TVariant::Null().AsInteger(), EVariantError);
  EXPECT_THROW(TVariant("abc").AsInteger(), EConvertError);
  EXPECT_THROW(TVariant(std::int64_t{1} << 40).AsInteger(), EVariantError);
  EXPECT_EQ(TVariant::Smallint(3).VarType(), varSmallint);
  // Equality includes the type, so a 32-bit 3 differs from a 64-bit 3.
  EXPECT_NE(TVariant(3), TVariant(std::int64_t{3}));
  EXPECT_EQ(TVariant(std::vector<TVariant>{1, "a"}).Elements().size(), 2u);
}

}  // namespace
}  // namespace classlib
