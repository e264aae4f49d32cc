// Format rule evaluation: actions, applications, formats, size windows and the default action.
#include <gtest/gtest.h>

#include <string>

#include "capture/blob_rule_set.h"
#include "capture/clip_blob.h"
#include "clip_blob_test_support.h"
#include "platform/desktop/clipboard_formats.h"

namespace capture::testing {
using desktop::kCfLocale;
using desktop::kCfText;
using desktop::kCfUnicodeText;

namespace {

// One chunk put to one rule set. Actions are plain numbers here because a code outside the named
// ones, such as 7, must come back unchanged.
struct EvalCase {
  const char* name;
  std::string rules;  // the rule set's text form
  std::int8_t default_action;
  std::string app;  // the capture's source application as the system names it
  std::uint32_t format_id;
  std::size_t length;
  // When true, the size window plays no part: 5 bytes are governed by a rule for 100 to 200.
  bool skip_size_tests;
  std::int8_t expected;
};

// Rules are asked in order and the first one that governs the chunk decides, unless its action is
// 4, which passes on to the next. The size window includes its minimum and leaves out its maximum,
// so 100 bytes pass sizemin:100 but not sizemax:100. A maximum of 0 sets no limit, as the minimum
// rows show. An empty item in a list covers everything, just like a star.
TEST(BlobRuleEvaluation, Cases) {
  BlobFixture f;
  const std::uint32_t custom = f.registry.RegisterFormat("Custom");
  // Left open at the action, so a row adds the code and the closing bars: with "2|||" it becomes
  // "formats:CF_TEXT|||action:2|||". The rows show that CF_TEXT escapes a default of Reject when
  // there are no rules, but not when a rule hands it to the default.
  const std::string text_rule = "formats:CF_TEXT|||action:";
  const EvalCase cases[] = {
      {"no rules: the default", "", kBlobRuleStore, "", kCfUnicodeText, 4, false, 0},
      {"no rules: a default of Reject", "", kBlobRuleReject, "", kCfUnicodeText, 4, false, 1},
      {"no rules: Reject still stores CF_TEXT", "", kBlobRuleReject, "", kCfText, 4, false, 0},
      {"no rules: a default of Default", "", kBlobRuleDefault, "", kCfText, 4, false, 2},
      {"a Default rule gives the default, rejecting CF_TEXT", text_rule + "2|||", kBlobRuleReject,
       "", kCfText, 4, false, 1},
      {"a disabled rule is skipped", "enabled:0|||" + text_rule + "1|||", kBlobRuleStore, "",
       kCfText, 4, false, 0},
      {"an action of 4 skips to the next rule", text_rule + "4|||\n" + text_rule + "3|||",
       kBlobRuleStore, "", kCfText, 4, false, 3},
      {"the first rule that governs decides", text_rule + "3|||\n" + text_rule + "1|||",
       kBlobRuleStore, "", kCfText, 4, false, 3},
      {"an action outside the table is returned as it is", text_rule + "7|||", kBlobRuleStore,
       "", kCfText, 4, false, 7},
      {"applications compare lowered", "apps:Notepad.EXE|||action:1|||", kBlobRuleStore,
       "NOTEPAD.exe", kCfText, 4, false, 1},
      {"another application is not governed", "apps:word.exe|||action:1|||", kBlobRuleStore,
       "notepad.exe", kCfText, 4, false, 0},
      {"two commas in a row cover every application", "apps:word.exe,,excel.exe|||action:1|||",
       kBlobRuleStore, "notepad.exe", kCfText, 4, false, 1},
      {"a star covers every application", "apps:word.exe,*|||action:1|||", kBlobRuleStore,
       "notepad.exe", kCfText, 4, false, 1},
      {"no source application: a listed one governs nothing", "apps:notepad.exe|||action:1|||",
       kBlobRuleStore, "", kCfText, 4, false, 0},
      {"no source application: a star still governs", "apps:notepad.exe,*|||action:1|||",
       kBlobRuleStore, "", kCfText, 4, false, 1},
      {"a star covers every format", "formats:*|||action:1|||", kBlobRuleStore, "", custom, 4,
       false, 1},
      {"an empty format name covers every format", "formats:CF_TEXT,,CF_LOCALE|||action:1|||",
       kBlobRuleStore, "", custom, 4, false, 1},
      {"format names compare with their case", "formats:cf_text|||action:1|||", kBlobRuleStore,
       "", kCfText, 4, false, 0},
      {"any listed format", "formats:CF_UNICODETEXT,CF_TEXT|||action:1|||", kBlobRuleStore, "",
       kCfText, 4, false, 1},
      {"minimum 100 governs 100 bytes", "sizemin:100|||action:1|||", kBlobRuleStore, "", kCfText,
       100, false, 1},
      {"minimum 100 skips 99 bytes", "sizemin:100|||action:1|||", kBlobRuleStore, "", kCfText, 99,
       false, 0},
      {"maximum 100 governs 99 bytes", "sizemax:100|||action:1|||", kBlobRuleStore, "", kCfText,
       99, false, 1},
      {"maximum 100 skips 100 bytes", "sizemax:100|||action:1|||", kBlobRuleStore, "", kCfText,
       100, false, 0},
      {"no size tests: the window is ignored", "sizemin:100|||sizemax:200|||action:1|||",
       kBlobRuleStore, "", kCfText, 5, true, 1},
  };
  for (const EvalCase& row : cases) {
    SCOPED_TRACE(row.name);
    BlobRuleSet& rules = f.blob.getRuleSet();
    // The blob is shared by all rows, so rules, default action and application name are set anew
    // each time and nothing carries over from the row before.
    rules.loadFromString(f.blob, row.rules);
    rules.setDefaultAction(row.default_action);
    f.blob.setCurrentAppName(row.app);
    const KvClipFormatChunk chunk = MakeChunk(row.format_id, std::string(row.length, 'x'));
    EXPECT_EQ(rules.evaluateChunk(f.blob, chunk, row.skip_size_tests), row.expected);
  }
}

TEST(BlobRuleEvaluation, RegisteredFormatMatchesOnceTheBlobHasMetIt) {
  BlobFixture f;
  const std::uint32_t html = f.registry.RegisterFormat("HTML Format");
  BlobRuleSet& rules = f.blob.getRuleSet();
  rules.loadFromString(f.blob, "formats:HTML Format|||action:1|||");
  const KvClipFormatChunk chunk = MakeChunk(html, "<b>");
  // The name is registered with the system, but the blob has not met it yet, so the rule holds a
  // marker in place of an id. It governs nothing and the default answers.
  EXPECT_EQ(rules.getRule(0).getFormatIds(), std::vector<std::int32_t>{kUnresolvedFormatId});
  EXPECT_EQ(rules.evaluateChunk(f.blob, chunk, false), kBlobRuleStore);
  f.blob.getFormatName(html);  // a capture meets the format
  // The same rule and chunk now give Reject without reloading the rules, so a rule kept from an
  // earlier session starts to work once its format turns up.
  EXPECT_EQ(rules.evaluateChunk(f.blob, chunk, false), kBlobRuleReject);
  EXPECT_EQ(rules.getRule(0).getFormatIds(),
            std::vector<std::int32_t>{static_cast<std::int32_t>(html)});
}

TEST(BlobRuleEvaluation, ProcessAdvancedRulesMarksTheChunks) {
  BlobFixture f;
  // CF_LOCALE is rejected and CF_UNICODETEXT stored without counting for the hash; CF_TEXT has no
  // rule and falls to the default.
  f.blob.getRuleSet().loadFromString(
      f.blob, "formats:CF_LOCALE|||action:1|||\nformats:CF_UNICODETEXT|||action:3|||");
  // It has the format of the chunk before it but enters with its save flag off, which tells a
  // skipped chunk from a judged one.
  KvClipFormatChunk already_rejected = MakeChunk(kCfUnicodeText, std::string("a\0", 2));
  already_rejected.setSaveFlag(false);
  f.Capture({MakeChunk(kCfText, "t"), MakeChunk(kCfLocale, "1234"),
             MakeChunk(kCfUnicodeText, std::string("q\0", 2)), already_rejected});

  f.blob.setApplyAdvancedRules(false);
  // With advanced rules off the call changes nothing, so the chunk that the first rule would
  // reject keeps its flag.
  f.blob.processAdvancedRules();
  EXPECT_TRUE(f.blob.getChunkAt(1).getSaveFlag());

  f.blob.setApplyAdvancedRules(true);
  f.blob.processAdvancedRules();
  EXPECT_TRUE(f.blob.getChunkAt(0).getSaveFlag());
  // The default stores the chunk and leaves both flags set.
  EXPECT_TRUE(f.blob.getChunkAt(0).getHashFlag());
  EXPECT_FALSE(f.blob.getChunkAt(1).getSaveFlag());
  EXPECT_TRUE(f.blob.getChunkAt(2).getSaveFlag());
  // StoreNoHash clears the hash flag alone; the chunk is still saved.
  EXPECT_FALSE(f.blob.getChunkAt(2).getHashFlag());
  EXPECT_TRUE(f.blob.getChunkAt(3).getHashFlag());  // a chunk not saved is not asked
}

// Codes without a name, negative ones included, are spelled out with their number, so a rule with
// an odd action can still be shown.
TEST(BlobRuleEvaluation, ActionNames) {
  const std::pair<std::int8_t, const char*> cases[] = {
      {0, "Store"}, {1, "Reject"}, {2, "Default"}, {3, "StoreNoHash"}, {4, "SkipRule"},
      {5, "Unknown (5)"}, {-1, "Unknown (-1)"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(BlobRuleActionName(code), name);
}

}  // namespace
}  // namespace capture::testing
