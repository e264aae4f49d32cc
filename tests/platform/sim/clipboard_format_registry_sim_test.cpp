#include "platform/sim/clipboard_format_registry_sim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ClipboardFormatRegistrySim, NamesGetIdsFromC000InRegistrationOrder) {
  sim::ClipboardFormatRegistrySim registry;
  EXPECT_EQ(registry.RegisterFormat("HTML Format"), 0xC000u);
  EXPECT_EQ(registry.RegisterFormat("Rich Text Format"), 0xC001u);
  EXPECT_EQ(registry.RegisterFormat("HTML Format"), 0xC000u);  // known name, same id
  EXPECT_EQ(registry.RegisterFormat("html format"), 0xC002u);  // names compare byte for byte
  EXPECT_EQ(registry.RegisteredFormatName(0xC001), "Rich Text Format");
  EXPECT_EQ(registry.RegisteredFormatName(0xC003), std::nullopt);
  EXPECT_EQ(registry.RegisteredFormatName(13), std::nullopt);  // standard formats have no name
}

TEST(ClipboardFormatRegistrySim, EmptyNamesFailAndLongNamesAreCut) {
  sim::ClipboardFormatRegistrySim registry;
  EXPECT_EQ(registry.RegisterFormat(""), 0u);
  const std::string long_name(300, 'x');
  const std::uint32_t id = registry.RegisterFormat(long_name);
  EXPECT_EQ(registry.RegisteredFormatName(id), std::string(255, 'x'));
  // The cut name is the registered one, so both spellings meet at one id.
  EXPECT_EQ(registry.RegisterFormat(std::string(255, 'x')), id);
}

TEST(ClipboardFormatRegistrySim, IdsRunOutAtFFFF) {
  sim::ClipboardFormatRegistrySim registry;
  for (std::uint32_t i = 0xC000; i <= 0xFFFF; ++i) {
    ASSERT_EQ(registry.RegisterFormat('f' + std::to_string(i)), i);
  }
  EXPECT_EQ(registry.RegisterFormat("one too many"), 0u);
  EXPECT_EQ(registry.RegisterFormat("f49152"), 0xC000u);  // known names still answer
}

}  // namespace
