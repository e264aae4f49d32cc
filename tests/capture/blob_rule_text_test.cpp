// The text form of format rules: writing, reading back, odd inputs, and moving rules.
#include <gtest/gtest.h>

#include <string>

#include "capture/blob_rule_set.h"
#include "capture/clip_blob.h"
#include "clip_blob_test_support.h"

namespace capture::testing {
namespace {

// Writing shows the cleaned values: application names are lowered, format names keep their case,
// and the blank after a comma is gone. Fields with default values are written as well, and in a
// set every rule ends with a line feed.
TEST(BlobRuleText, WritesAllSixFields) {
  BlobFixture f;
  BlobRule rule;
  rule.setValues(f.blob, "Notepad.EXE", "CF_TEXT, CF_UNICODETEXT", 0, 0, kBlobRuleReject);
  EXPECT_EQ(rule.saveToString(),
            "enabled:1|||apps:notepad.exe|||formats:CF_TEXT,CF_UNICODETEXT|||sizemin:0|||"
            "sizemax:0|||action:1|||");
  // Standard format names resolve at once, without the blob having met them: CF_TEXT is 1 and
  // CF_UNICODETEXT 13.
  EXPECT_EQ(rule.getFormatIds(), (std::vector<std::int32_t>{1, 13}));
  BlobRuleSet set;
  EXPECT_EQ(set.saveToString(), "");
  rule.setEnabled(false);
  set.addRule(rule);
  set.addRule(BlobRule());
  EXPECT_EQ(set.saveToString(),
            "enabled:0|||apps:notepad.exe|||formats:CF_TEXT,CF_UNICODETEXT|||sizemin:0|||"
            "sizemax:0|||action:1|||\n"
            "enabled:1|||apps:|||formats:|||sizemin:0|||sizemax:0|||action:0|||\n");
}

TEST(BlobRuleText, RoundTripsIncludingSizesAboveTheSignedRange) {
  BlobFixture f;
  const std::uint32_t custom = f.registry.RegisterFormat("Custom Format");
  // The blob has to meet the format before the rule is filled in, or the rule would hold the
  // unresolved marker instead of this id.
  f.blob.getFormatName(custom);
  BlobRuleSet& set = f.blob.getRuleSet();
  BlobRule a, b, c;
  a.setValues(f.blob, "WORD.exe,,*", "CF_TEXT, Custom Format ,*", 10, 2000, kBlobRuleReject);
  b.setValues(f.blob, "", "Unknown Name", 0x80000000u, 0xFFFFFFFFu, kBlobRuleStoreNoHash);
  c.setEnabled(false);
  // A trailing comma ends an item and does not open a new one, so "x.exe,," holds x.exe and one
  // empty item. Writing must put both commas back, or the empty item, which covers every
  // application, would be lost.
  c.setValues(f.blob, "x.exe,,", "", 0, 0, kBlobRuleDefault);  // an empty last item
  for (const BlobRule* rule : {&a, &b, &c}) set.addRule(*rule);
  const std::string text = set.saveToString();
  // Sizes are unsigned in the rule but written as signed 32-bit numbers: 0x80000000 becomes
  // -2147483648 and 0xFFFFFFFF becomes -1. Reading has to turn them back into the same unsigned
  // values.
  EXPECT_NE(text.find("sizemin:-2147483648|||sizemax:-1|||"), std::string::npos);

  BlobRuleSet reread;
  ASSERT_EQ(reread.loadFromString(f.blob, text), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reread.getRule(i), set.getRule(i));
  }
  EXPECT_EQ(reread.getRule(0).getAppsString(), "word.exe,,*");
  EXPECT_EQ(reread.getRule(0).getFormatIds(),
            (std::vector<std::int32_t>{1, static_cast<std::int32_t>(custom), kAnyFormatId}));
  EXPECT_EQ(reread.getRule(1).getSizeMin(), 0x80000000u);
  EXPECT_EQ(reread.getRule(1).getSizeMax(), 0xFFFFFFFFu);
  // A name that nobody registered still round-trips as text, with just its id left open.
  EXPECT_EQ(reread.getRule(1).getFormatIds(), std::vector<std::int32_t>{kUnresolvedFormatId});
  // Writing the reread rules gives the same text, so saving again and again does not drift.
  EXPECT_EQ(reread.saveToString(), text);
}

// The text to read, the number of rules expected from it and the fields of the first one. With a
// count of 0 the remaining fields are not looked at.
struct ReadCase {
  const char* name;
  std::string text;
  std::size_t count;
  // The first rule read, when there is one.
  bool enabled;
  std::string apps, formats;
  std::uint32_t size_min, size_max;
  std::int8_t action;
};

// Reading never refuses a text: unknown keys are passed over and bad numbers fall back to what
// their start gives, so " 12abc" is 12 and "x" is 0. By the same rule "enabled:yes" reads as 0 and
// turns the rule off. An action of 300 keeps its low 8 bits, 300 - 256 = 44. Commas and line feeds
// inside quotes belong to the value.
TEST(BlobRuleText, OddInputs) {
  const ReadCase cases[] = {
      {"empty text", "", 0, true, "", "", 0, 0, 0},
      {"blank lines only", "\r\n \n\t\n", 0, true, "", "", 0, 0, 0},
      {"a disabled rule with an unknown piece", "enabled:0|||bogus|||action:3|||", 1, false, "",
       "", 0, 0, 3},
      // Missing keys keep a new rule's values: every application and format, no size window.
      {"missing keys, no closing bars, no line break", "action:1", 1, true, "", "", 0, 0, 1},
      {"only formats", "formats:CF_TEXT|||", 1, true, "", "CF_TEXT", 0, 0, 0},
      {"unknown keys are ignored", "color:red|||sizemax:9|||", 1, true, "", "", 0, 9, 0},
      {"keys compare with their case", "Enabled:0|||ACTION:1|||", 1, true, "", "", 0, 0, 0},
      {"a key given twice takes the later value", "action:1|||action:3|||", 1, true, "", "", 0, 0,
       3},
      {"keys in any order", "action:1|||apps:A.exe|||enabled:0|||", 1, false, "a.exe", "", 0, 0,
       1},
      {"numbers read as their leading integer", "sizemin: 12abc|||sizemax:x|||enabled:yes|||", 1,
       false, "", "", 12, 0, 0},
      {"the action keeps 8 bits", "action:300|||", 1, true, "", "", 0, 0, 44},
      {"blanks around keys and values", "  apps : Foo.exe , bar.exe  |||", 1, true,
       "foo.exe,bar.exe", "", 0, 0, 0},
      {"a comma between quotes does not cut", "apps:\"a,b\",c|||", 1, true, "\"a,b\",c", "", 0, 0,
       0},
      {"a trailing comma adds nothing", "apps:a,b,|||", 1, true, "a,b", "", 0, 0, 0},
      {"two commas keep an empty item", "apps:a,,b|||", 1, true, "a,,b", "", 0, 0, 0},
      // An empty last item is written with one more comma, so it survives the next read.
      {"an empty last item", "apps:a,,|||formats:,|||", 1, true, "a,,", ",", 0, 0, 0},
      {"CR LF lines and a blank line", "action:1|||\r\n\r\naction:3|||\r\n", 2, true, "", "", 0, 0,
       1},
      {"a leading line feed adds no rule", "\naction:3|||", 1, true, "", "", 0, 0, 3},
      {"a line feed between quotes does not cut", "apps:\"a\nb\"|||\naction:1", 2, true,
       "\"a\nb\"", "", 0, 0, 0},
  };
  BlobFixture f;
  for (const ReadCase& row : cases) {
    SCOPED_TRACE(row.name);
    BlobRuleSet set;
    // This rule would show up in the count if loading added to the set.
    set.addRule(BlobRule());  // loading replaces every rule
    ASSERT_EQ(set.loadFromString(f.blob, row.text), row.count);
    // There is no first rule to fetch in this case.
    if (row.count == 0) continue;
    const BlobRule& rule = set.getRule(0);
    EXPECT_EQ(rule.getEnabled(), row.enabled);
    EXPECT_EQ(rule.getAppsString(), row.apps);
    EXPECT_EQ(rule.getFormatsString(), row.formats);
    EXPECT_EQ(rule.getSizeMin(), row.size_min);
    EXPECT_EQ(rule.getSizeMax(), row.size_max);
    EXPECT_EQ(rule.getAction(), row.action);
  }
}

// A line is read into a fresh set of values, so fields it does not name go back to their defaults
// and keep nothing of the old rule.
TEST(BlobRuleText, ReadingALineStartsFromANewRule) {
  BlobFixture f;
  BlobRule rule;
  rule.setEnabled(false);
  rule.setValues(f.blob, "a.exe", "CF_TEXT", 5, 6, kBlobRuleReject);
  rule.loadFromString(f.blob, "action:3");
  BlobRule expected;
  expected.loadFromString(f.blob,
                          "enabled:1|||apps:|||formats:|||sizemin:0|||sizemax:0|||action:3");
  EXPECT_EQ(rule, expected);
  // In contrast to reading a line, this changes one field and leaves the others. The result tells
  // whether the key is known, not whether the value made sense.
  EXPECT_TRUE(rule.parseField(f.blob, "sizemin:4"));
  EXPECT_FALSE(rule.parseField(f.blob, "size:4"));
  EXPECT_TRUE(rule.parseField(f.blob, "sizemin"));  // no colon: all key, an empty value
  // The field was 4 just before, so the empty value was really stored as 0.
  EXPECT_EQ(rule.getSizeMin(), 0u);
}

// A target outside the list is pulled to the nearest end, and the rules in between close up.
// Moving index 0 by 5 lands on 2 and turns abc into bca; moving index 1 by -5 lands on 0 and gives
// bac.
TEST(BlobRuleSetOrder, MoveAndDelete) {
  struct Case {
    const char* name;
    std::size_t n;
    std::int32_t delta;
    std::string order;
  };
  const Case cases[] = {
      {"first up stays", 0, -1, "abc"}, {"last down stays", 2, 1, "abc"},
      {"first by +5 becomes last", 0, 5, "bca"}, {"last up one", 2, -1, "acb"},
      {"middle by -5 becomes first", 1, -5, "bac"}, {"no move", 1, 0, "abc"},
  };
  BlobFixture f;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    BlobRuleSet set;
    set.loadFromString(f.blob, "apps:a\napps:b\napps:c");
    set.moveRule(row.n, row.delta);
    std::string order;
    // Each rule covers one application named by a single letter, so joining the names spells the
    // order.
    for (std::size_t i = 0; i < set.getRuleCount(); ++i) order += set.getRule(i).getAppsString();
    EXPECT_EQ(order, row.order);
  }
  BlobRuleSet set;
  set.loadFromString(f.blob, "apps:a\napps:b\napps:c");
  set.deleteRule(1);
  ASSERT_EQ(set.getRuleCount(), 2u);
  // Later rules move down: c was at index 2 and now answers at 1.
  EXPECT_EQ(set.getRule(1).getAppsString(), "c");
  set.clearRules();
  EXPECT_EQ(set.getRuleCount(), 0u);
}

}  // namespace
}  // namespace capture::testing
