// The spelling configuration: the first save of Spell.cfg byte for byte, reading back, resets,
// lists, options and the stores.
#include "spell/orto_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spell_test_support.h"
#include "support/temp_dir.h"

namespace spell {
namespace {

// The program's settings: "Spell.cfg" in a folder, one section per user ("Ann").
class FakeOwner : public TOrtoConfigOwner {
 public:
  explicit FakeOwner(std::string file) : file_(std::move(file)) {}
  TConfigStorage ConfigStorage() const override { return storage; }
  // The ID stays a placeholder here. ExpandConfigID runs it through ExpandPath, so "%ConfigID%"
  // becomes "Ann", the name of the section the tests store and read.
  std::string ConfigID() const override { return "%UserName%"; }
  std::string ConfigFilename() const override { return file_; }
  std::string ConfigRegistryKey() const override { return ""; }
  // Replaces the first "%UserName%" only; 10 is the length of that placeholder. Text without it
  // comes back unchanged.
  std::string ExpandPath(const std::string& path) const override {
    std::string result = path;
    const std::size_t at = result.find("%UserName%");
    if (at != std::string::npos) result.replace(at, 10, "Ann");
    return result;
  }
  // Expands in two steps: "%ConfigID%.adu" has its 10-character placeholder replaced by the
  // expanded ID, which gives "Ann.adu".
  std::string ExpandConfigID(const std::string& text) const override {
    std::string result = text;
    const std::size_t at = result.find("%ConfigID%");
    if (at != std::string::npos) result.replace(at, 10, ExpandPath(ConfigID()));
    return result;
  }
  std::vector<std::string> ConfigDefaultMain() const override { return {"American.adm"}; }
  std::vector<std::string> ConfigDefaultCustom() const override { return {"Autocorrect.adu"}; }
  std::string ConfigDefaultActiveCustom() const override { return "%ConfigID%.adu"; }
  TSpellOptions ConfigDefaultOptions() const override {
    return OptionBit(soLiveSpelling) | OptionBit(soLiveCorrect) | OptionBit(soInternet) |
           OptionBit(soAbbreviations) | OptionBit(soRepeated) | OptionBit(soDUalCaps);
  }
  bool ConfigUseMSWordCustom() const override { return false; }
  bool ConfigDefaultUseMSWordCustom() const override { return false; }
  std::vector<std::string> GetConfigAvailableMSWord() const override { return {}; }
  std::string QuoteChars() const override { return ">"; }
  // Counts first runs only; a load that finds a stored section leaves the count as it was.
  void DoConfigBeforeLoad(bool first_run) override { first_runs += first_run ? 1 : 0; }
  void DoConfigLoaded() override {}
  void DoConfigSaved() override { ++saves; }
  // Leaves the value as it was read, so the tests see what the configuration itself makes of the
  // stored text.
  void DoConfigReadString(const std::string&, const std::string&, std::string&,
                          const std::string&) override {}
  void DoConfigWriteString(const std::string&, const std::string&, const std::string&) override {}
  void RefreshDictionaryDirs(bool reopen) override { reopens += reopen ? 1 : 0; }

  // Public so that a test can switch the store off before the configuration first loads.
  TConfigStorage storage = csFile;
  int first_runs = 0;
  int saves = 0;
  int reopens = 0;

 private:
  std::string file_;
};

// The section the first save writes with the program's settings, kept as a file beside this
// test so its bytes (CR LF line ends included) can be read as they are.
std::string FirstSaveGolden() {
  return testing::ReadFileBytes(std::string(QVN_SPELL_GOLDEN_DIR) + "/Spell_first_save.cfg");
}

class OrtoConfigTest : public ::testing::Test {
 protected:
  // No test here creates the Dictionaries folder, so a save to this path has to make it.
  std::string File() const { return dir_ / "Dictionaries/Spell.cfg"; }
  testing_support::TempDir dir_;
};

// The inner scope matters: the destructor does the saving, so the file can be compared only after
// the first configuration is gone.
TEST_F(OrtoConfigTest, TheFirstSaveWritesTheWholeSection) {
  FakeOwner owner(File());
  {
    TOrtoConfig config;
    config.SetOwner(&owner);
    // The default "%ConfigID%.adu" arrives here already expanded.
    EXPECT_EQ(config.GetActiveCustom(), "Ann.adu");
    EXPECT_TRUE(config.Modified());  // loading alone marks it
    EXPECT_EQ(owner.first_runs, 1);
  }  // saved when destroyed
  const std::string golden = FirstSaveGolden();
  // A missing file reads as empty bytes, so without this stop a lost golden file would equal a
  // save that never happened.
  ASSERT_FALSE(golden.empty()) << "the golden file is missing";
  EXPECT_EQ(testing::ReadFileBytes(File()), golden);
  EXPECT_EQ(owner.saves, 1);

  // A second configuration over the same file has to find everything in the stored section; the
  // first-run count staying at 1 shows that no defaults were applied again.
  TOrtoConfig reread;
  reread.SetOwner(&owner);
  EXPECT_EQ(reread.GetMainDictionaries(), std::vector<std::string>{"American.adm"});
  // The default list names Autocorrect.adu alone; the active dictionary has been appended to it.
  EXPECT_EQ(reread.GetCustomDictionaries(), (std::vector<std::string>{"Autocorrect.adu", "Ann.adu"}));
  EXPECT_EQ(reread.GetOptions(), owner.ConfigDefaultOptions());
  EXPECT_EQ(reread.GetQuoteChars(), ">");
  EXPECT_EQ(owner.first_runs, 1);
}

// Each odd entry has its own outcome: the empty _Main_1 is dropped from the three names, only "+"
// switches an option on ("1" and "yes" do not), a DialogY that is no number gives -1, and a count
// that is no number gives an empty list.
TEST_F(OrtoConfigTest, ReadsStoredValuesStrictly) {
  testing::WriteFileBytes(dir_ / "Spell.cfg",
                          "[Ann]\r\n_FirstRun=+\r\n_Main_count=3\r\n_Main_0=a.adm\r\n_Main_1=\r\n"
                          "_Main_2=c.adm\r\n_soUpcase=1\r\n_soNumbers=yes\r\n_soHTML=+\r\n"
                          "_DialogX=12\r\n_DialogY=x\r\n_Custom_count=many\r\n");
  FakeOwner owner(dir_ / "Spell.cfg");
  TOrtoConfig config;
  config.SetOwner(&owner);
  EXPECT_EQ(config.GetMainDictionaries(), (std::vector<std::string>{"a.adm", "c.adm"}));
  EXPECT_EQ(config.GetOptions(), OptionBit(soHTML));
  EXPECT_EQ(config.GetDialogX(), 12);
  EXPECT_EQ(config.GetDialogY(), -1);
  EXPECT_EQ(config.GetQuoteChars(), "");  // missing, and not a first run
  EXPECT_TRUE(config.GetCustomDictionaries().empty());
  // Making a dictionary active also puts it in the list of those in use, which was empty until
  // now.
  config.SetActiveCustom("mine.adu");
  EXPECT_EQ(config.GetCustomDictionaries(), std::vector<std::string>{"mine.adu"});
}

// The options are saved as 0 first, so a reset that read the section again would return 0 and not
// the defaults. The reset counts as a second first run, and the user value is found whatever the
// case of its name.
TEST_F(OrtoConfigTest, ResetDefaultsIgnoresTheStoredSectionAndKeepsUserValues) {
  FakeOwner owner(File());
  TOrtoConfig config;
  config.SetOwner(&owner);
  config.SetOptions(0);
  config.SetUserValue("Colour", "red");
  config.Save();
  config.ResetDefaults();
  EXPECT_EQ(owner.first_runs, 2);
  EXPECT_EQ(config.GetOptions(), owner.ConfigDefaultOptions());
  EXPECT_EQ(config.GetUserValue("COLOUR"), "red");
}

// The first configuration's change to soUpcase is gone with it: the second one starts from the
// defaults again, and no file appears.
TEST_F(OrtoConfigTest, WithoutAStoreEveryLoadIsAFirstRun) {
  FakeOwner owner(File());
  owner.storage = csNone;
  {
    TOrtoConfig config;
    config.SetOwner(&owner);
    EXPECT_EQ(config.GetOptions(), owner.ConfigDefaultOptions());
    config.SetOptions(OptionBit(soUpcase));
  }
  TOrtoConfig again;
  again.SetOwner(&owner);
  EXPECT_EQ(again.GetOptions(), owner.ConfigDefaultOptions());
  EXPECT_EQ(owner.first_runs, 2);
  EXPECT_TRUE(testing::ReadFileBytes(File()).empty());
}

// Calls AddNewPath before any getter, so the later load has to merge with the folder already added
// and not overwrite it. The added folder comes ahead of the stored one.
TEST_F(OrtoConfigTest, AFolderAddedBeforeTheLoadIsKeptAndSaved) {
  struct Case {
    const char* name;
    std::string stored;  // empty: no file, a first run
    std::vector<std::string> paths;
  } cases[] = {
      {"stored section", "[Ann]\r\n_FirstRun=+\r\n_NewPaths_count=1\r\n_NewPaths_0=/dicts/stored\r\n",
       {"/dicts/added", "/dicts/stored"}},
      {"first run", "", {"/dicts/added"}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // A fresh folder for each row keeps the file saved by the first from turning the second into a
    // load of a stored section.
    testing_support::TempDir dir;
    const std::string file = dir / "Spell.cfg";
    if (!row.stored.empty()) testing::WriteFileBytes(file, row.stored);
    FakeOwner owner(file);
    {
      TOrtoConfig config;
      config.SetOwner(&owner);
      config.AddNewPath("/dicts/added");
      EXPECT_EQ(config.GetNewPaths(), row.paths);
    }  // saved when destroyed
    // Reading through a new configuration shows that the merged list reached the file, not just
    // the memory of the first one.
    TOrtoConfig reread;
    reread.SetOwner(&owner);
    EXPECT_EQ(reread.GetNewPaths(), row.paths);
  }
}

}  // namespace
}  // namespace spell
