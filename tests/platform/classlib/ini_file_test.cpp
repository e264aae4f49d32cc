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

}  // namespace
}  // namespace classlib
