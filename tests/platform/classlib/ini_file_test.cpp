// The INI file: profile-file reading (names without letter case, trimmed and unquoted values)
// and writing (in place, at the end of the section, new sections at the end), byte for byte.
#include "platform/classlib/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "support/temp_dir.h"

namespace classlib {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(IniFileTest, ReadsAsProfileFilesDo) {
  testing_support::TempDir dir;
  {
    std::ofstream out(dir / "a.ini", std::ios::binary);
    out << "; comment\r\n[Main]\r\n Name = Ann Smith \r\nQuoted=\"  padded  \"\r\nEmpty=\r\n"
           "[Other]\nName=Bob\n";
  }
  const TIniFile ini(dir / "a.ini");
  struct Row {
    const char* section;
    const char* key;
    const char* value;
  } rows[] = {
      {"Main", "Name", "Ann Smith"}, {"MAIN", "name", "Ann Smith"}, {"Main", "Quoted", "  padded  "},
      {"Main", "Empty", ""},         {"Other", "Name", "Bob"},      {"Main", "Missing", "dflt"},
      {"Nowhere", "Name", "dflt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.section) + "/" + row.key);
    EXPECT_EQ(ini.ReadString(row.section, row.key, "dflt"), row.value);
  }
}

TEST(IniFileTest, WritesInPlaceAtSectionEndsAndNewSectionsLast) {
  testing_support::TempDir dir;
  TIniFile ini(dir / "b.ini");  // no file yet
  EXPECT_EQ(ini.ReadString("S", "k", "-"), "-");
  ini.WriteString("First", "a", "1");
  ini.WriteString("Second", "x", "y");
  ini.WriteString("first", "b", "2");
  ini.WriteString("First", "A", "one");
  EXPECT_EQ(ReadBytes(dir / "b.ini"), "[First]\r\nA=one\r\nb=2\r\n[Second]\r\nx=y\r\n");
  EXPECT_EQ(TIniFile(dir / "b.ini").ReadString("FIRST", "a", ""), "one");
}

TEST(IniFileTest, AFailedWriteThrowsAndKeepsTheContents) {
  TIniFile ini("/nonexistent-folder/c.ini");
  EXPECT_THROW(ini.WriteString("S", "k", "v"), std::system_error);
  EXPECT_EQ(ini.Contents(), "");
}

TEST(IniFileTest, WithoutWriteThroughUpdateFileWritesTogether) {
  testing_support::TempDir dir;
  TIniFile ini(dir / "d.ini");
  ini.SetWriteThrough(false);
  ini.WriteString("S", "a", "1");
  ini.WriteString("S", "b", "2");
  EXPECT_EQ(ReadBytes(dir / "d.ini"), "");
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(dir / "d.ini"), "[S]\r\na=1\r\nb=2\r\n");
}

TEST(IniFileTest, ADamagedFileKeepsWhatItCanAndIsRewrittenSound) {
  testing_support::TempDir dir;
  const std::string junk(10 * 1024 * 1024, 'x');  // a 10 MB line without a key
  {
    std::ofstream out(dir / "e.ini", std::ios::binary);
    out << "\xEF\xBB\xBF[S]\r\n" << junk << "\r\nno equals here\r\n=no key\r\n; kept\r\nk=1\r\n"
        << "k=second\r\nodd=\x81\x8D\x8F\x90\x9D\r\n[Open\nx = 2 \n";
  }
  TIniFile ini(dir / "e.ini");
  EXPECT_EQ(ini.ReadString("S", "k", "-"), "1");  // the first of two wins
  EXPECT_EQ(ini.ReadString("S", "odd", "-"), "\x81\x8D\x8F\x90\x9D");
  EXPECT_EQ(ini.ReadString("Open", "x", "-"), "2");
  EXPECT_EQ(ini.ReadRawValue("S", "no equals here"), std::nullopt);
  ini.WriteString("S", "k", "3");
  EXPECT_EQ(ReadBytes(dir / "e.ini"),
            "[S]\r\n; kept\r\nk=3\r\nk=second\r\nodd=\x81\x8D\x8F\x90\x9D\r\n[Open]\r\nx = 2 \r\n");
}

// Only a mark at the very start is skipped: a line that begins with a second one (or one that
// becomes the first line when a damaged line before it is dropped) keeps it through rewrites,
// so the file reads the same lines before a write and after any number of them.
TEST(IniFileTest, AByteOrderMarkOnTheFirstLineSurvivesRewrites) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string file;
    std::string written;
  } cases[] = {
      {"two marks", mark + mark + "k=v\r\n[S]\r\na=1\r\n", mark + mark + "k=v\r\n[S]\r\na=2\r\n"},
      {"a dropped line before a marked one", mark + "damaged\r\n" + mark + "n=1\n[S]\na=1\n",
       mark + mark + "n=1\r\n[S]\r\na=2\r\n"},
      {"no mark first, one on the next line", "damaged\r\n" + mark + "k=v\r\n[S]\r\na=1\r\n",
       mark + mark + "k=v\r\n[S]\r\na=2\r\n"},
      {"one mark: dropped", mark + "[S]\r\na=1\r\n", "[S]\r\na=2\r\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    testing_support::TempDir dir;
    {
      std::ofstream out(dir / "m.ini", std::ios::binary);
      out << row.file;
    }
    TIniFile(dir / "m.ini").WriteString("S", "a", "2");
    EXPECT_EQ(ReadBytes(dir / "m.ini"), row.written);
    for (int rewrite = 0; rewrite < 2; ++rewrite) {
      TIniFile again(dir / "m.ini");
      EXPECT_EQ(again.Contents(), row.written);
      EXPECT_EQ(again.ReadString("S", "a", "-"), "2");
      again.WriteString("S", "a", "2");
    }
    EXPECT_EQ(ReadBytes(dir / "m.ini"), row.written);
  }
}

TEST(IniFileTest, TheStorageLayoutClosesEachSectionWithAnEmptyLine) {
  testing_support::TempDir dir;
  TIniFile ini(dir / "f.ini", TIniFile::TSectionLayout::kBlankLineAfter);
  ini.SetWriteThrough(false);
  ini.WriteString("A", "a", "1");
  ini.WriteString("B", "b", "2");
  ini.WriteString("A", "c", "3");
  EXPECT_EQ(ini.Contents(), "[A]\r\na=1\r\nc=3\r\n\r\n[B]\r\nb=2\r\n\r\n");
  EXPECT_EQ(ini.ReadRawValue("A", "c"), "3");
  EXPECT_TRUE(ini.SectionExists("b"));
}

}  // namespace
}  // namespace classlib
