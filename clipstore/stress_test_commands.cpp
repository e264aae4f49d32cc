// The test menu's group commands: many new groups at once, beside or below each other, to
// exercise the tree and the engine.
#include "clipstore/clip_store.h"
#include "platform/classlib/variant.h"

namespace clipstore {

void ClipStore::AddSiblingGroups(int count) {
  host_.BeginGroupTreeUpdate();
  const std::string from = TableGroups.FieldByName("Index").AsString();
  for (int i = 0; i < count; ++i) {
    ItemNewGroupClick();
    // Each new group is made from the same group again.
    TableGroups.Locate("Index", classlib::TVariant(from), 0);
  }
  host_.EndGroupTreeUpdate();
}

void ClipStore::AddNestedGroups(int count) {
  AvoidNestedNewGroups = false;
  host_.BeginGroupTreeUpdate();
  // Each new group is current when the next is made, so each lies below the previous.
  for (int i = 0; i < count; ++i) ItemNewGroupClick();
  host_.EndGroupTreeUpdate();
  AvoidNestedNewGroups = true;
}

}  // namespace clipstore
