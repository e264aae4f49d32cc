/*
 * Builds version resources and small PE images byte by byte and reads them back, through
 * CFileVersion for files and through QueryVersionValue for bare blocks. The builders nest: Put16
 * and Put32 write numbers, VersionNode wraps key, value and children, VersionBlock assembles the
 * tree, and ProgramImage puts it behind headers and resource directories. CFileVersion takes its
 * language from the first translation entry, and its getters return empty text while no file is
 * open.
 */
#include "util/file_version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/mutated_inputs.h"
#include "support/temp_dir.h"
#include "util/version_resource.h"
#include "version_resource_fuzz.h"

namespace file_version_test {

using Bytes = std::vector<std::uint8_t>;

// Writes little-endian and grows the buffer with zeros when needed, so passing bytes.size() as the
// position appends. Bits above the low 16 are dropped.
void Put16(Bytes& bytes, std::size_t at, std::uint32_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  Put16(bytes, at, value & 0xFFFF);
  Put16(bytes, at + 2, value >> 16);
}

// Rounds the size up to a multiple of 4 with zero bytes: 21 becomes 24, and 24 stays 24.
void PadTo4(Bytes& bytes) { bytes.resize((bytes.size() + 3) & ~std::size_t{3}); }

// The closing zero unit is part of the result, which is why Text passes value.size() + 1 as the
// value length.
Bytes Utf16(const std::u16string& text) {
  Bytes bytes;
  for (char16_t unit : text) Put16(bytes, bytes.size(), unit);
  Put16(bytes, bytes.size(), 0);
  return bytes;
}

// One node of a version block: length, value length, type, key, value, children.
Bytes VersionNode(const std::u16string& key, const Bytes& value, bool text,
                  std::uint32_t value_length, const std::vector<Bytes>& children = {}) {
  // Six bytes are held free for the three header fields, which are filled in last because the
  // total length is known only after the children are added.
  Bytes node(6, 0);
  const Bytes key_bytes = Utf16(key);
  node.insert(node.end(), key_bytes.begin(), key_bytes.end());
  PadTo4(node);
  node.insert(node.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    // Padding goes before each child, so every child starts on a 4-byte boundary and its own inner
    // padding also fits the whole block. The padding counts in the parent's length, not in that of
    // the preceding child.
    PadTo4(node);
    node.insert(node.end(), child.begin(), child.end());
  }
  Put16(node, 0, static_cast<std::uint32_t>(node.size()));
  Put16(node, 2, value_length);
  Put16(node, 4, text ? 1 : 0);
  return node;
}

Bytes Text(const std::u16string& key, const std::u16string& value) {
  return VersionNode(key, Utf16(value), true, static_cast<std::uint32_t>(value.size() + 1));
}

// German first in the translation table, English second.
Bytes VersionBlock() {
  // The two table keys differ in letter case on purpose, since lookups must find either spelling.
  const Bytes german = VersionNode(u"040704b0", {}, true, 0,
                                   {Text(u"ProductName", u"Produkt"), Text(u"CompanyName", u"Firma")});
  const Bytes english = VersionNode(u"040904B0", {}, true, 0,
                                    {Text(u"ProductName", u"Product \u20AC \u4E2D")});
  // Each entry is two little-endian 16-bit numbers, language first: 07 04 B0 04 is language 0x0407
  // with code page 0x04B0, reported as 0x040704B0.
  const Bytes translations = {0x07, 0x04, 0xB0, 0x04, 0x09, 0x04, 0xB0, 0x04};
  return VersionNode(u"VS_VERSION_INFO", Bytes(52, 0), false, 52,
                     {VersionNode(u"StringFileInfo", {}, true, 0, {german, english}),
                      VersionNode(u"VarFileInfo", {}, true, 0,
                                  {VersionNode(u"Translation", translations, false, 8)})});
}

// A PE32 image with one resource section holding the version block.
Bytes ProgramImage(const Bytes& block) {
  Bytes image(0x200, 0);
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, 0x40);
  Put32(image, 0x40, 0x00004550);
  Put16(image, 0x44, 0x14C);
  Put16(image, 0x46, 1);      // sections
  Put16(image, 0x54, 0xE0);   // optional header size
  Put16(image, 0x58, 0x10B);  // PE32
  Put32(image, 0x58 + 92, 16);
  // Three directory levels of 0x18 bytes each lie at 0, 0x18 and 0x30, for type, name and
  // language. The high bit in an entry's offset marks a further directory; 0x48 lacks it and so
  // names the data entry.
  Bytes resources(0x58, 0);
  Put16(resources, 14, 1);
  Put32(resources, 16, 16);
  Put32(resources, 20, 0x80000018);
  Put16(resources, 0x18 + 14, 1);
  Put32(resources, 0x18 + 16, 1);
  Put32(resources, 0x18 + 20, 0x80000030);
  Put16(resources, 0x30 + 14, 1);
  Put32(resources, 0x30 + 16, 0x409);
  Put32(resources, 0x30 + 20, 0x48);
  // The data entry holds an address in the loaded image, not a file offset. The section maps
  // 0x1000 to file offset 0x200, so 0x1058 is found at 0x258, where the block begins.
  Put32(resources, 0x48, 0x1000 + 0x58);
  Put32(resources, 0x4C, static_cast<std::uint32_t>(block.size()));
  resources.insert(resources.end(), block.begin(), block.end());
  const auto size = static_cast<std::uint32_t>(resources.size());
  Put32(image, 0x58 + 96 + 16, 0x1000);
  Put32(image, 0x58 + 96 + 20, size);
  const std::size_t section = 0x58 + 0xE0;
  Put32(image, section + 8, size);
  Put32(image, section + 12, 0x1000);
  Put32(image, section + 16, size);
  Put32(image, section + 20, 0x200);
  image.insert(image.end(), resources.begin(), resources.end());
  return image;
}

class FileVersion : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const Bytes& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is handed out.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir_ / name;
  }

  testing_support::TempDir dir_;
};

TEST_F(FileVersion, TheFirstTranslationDecidesEveryGetter) {
  CFileVersion version;
  ASSERT_TRUE(version.Open(Write("tool.exe", ProgramImage(VersionBlock()))));
  EXPECT_EQ(version.getTranslation(), 0x040704B0u);
  EXPECT_EQ(version.GetProductName(), "Produkt");
  EXPECT_EQ(version.GetCompanyName(), "Firma");
  // The German table has no such string; the getter returns empty text.
  EXPECT_EQ(version.GetFileVersion(), "");
  // The euro sign becomes the single byte 0x80, and the character without a counterpart becomes a
  // question mark.
  EXPECT_EQ(version.QueryValue("ProductName", 0x040904B0), "Product \x80 ?");
  version.Close();
  EXPECT_EQ(version.GetProductName(), "");
  EXPECT_EQ(version.getTranslation(), 0u);
}

TEST_F(FileVersion, FilesWithoutVersionStringsStayClosed) {
  const Bytes image = ProgramImage(VersionBlock());
  const Bytes no_translation = ProgramImage(VersionNode(u"VS_VERSION_INFO", Bytes(52, 0), false, 52));
  // The cut file keeps its headers and 0x30 bytes of the section: two directory levels are there,
  // the third is gone. The file without a translation is well formed but has nothing to choose a
  // string table by.
  const std::string files[] = {
      "/proc/self/exe",  // this test, an ELF program
      dir_ / "missing.exe",
      Write("cut.exe", Bytes(image.begin(), image.begin() + 0x230)),
      Write("no-translation.exe", no_translation),
      dir_.str(),
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    CFileVersion version;
    EXPECT_FALSE(version.Open(file));
    EXPECT_FALSE(version.IsOpen());
    EXPECT_EQ(version.GetFileDescription(), "");
    EXPECT_EQ(version.GetProductVersion(), "");
  }
}

TEST(VersionResource, SubBlockPaths) {
  const Bytes block = VersionBlock();
  // A lone backslash names the root node, whose value is the 52-byte block.
  EXPECT_EQ(util::QueryVersionValue(block, "\\")->bytes.size(), 52u);
  EXPECT_EQ(util::VersionText(*util::QueryVersionValue(block, "\\stringfileinfo\\040704B0\\companyname")),
            "Firma");
  EXPECT_FALSE(util::QueryVersionValue(block, "\\StringFileInfo\\040704b0\\Missing"));
  EXPECT_FALSE(util::QueryVersionValue(block, "\\StringFileInfo\\Product"));
  EXPECT_FALSE(util::QueryVersionValue(Bytes{}, "\\"));
}

TEST(VersionResource, FuzzStepOnMutatedSeeds) {
  // -1 from FirstFailingMutation means that no mutated seed failed.
  const std::vector<Bytes> seeds = {ProgramImage(VersionBlock()), VersionBlock()};
  EXPECT_EQ(testing_support::FirstFailingMutation(seeds, 1500, 1213,
                                                 util::testing::FuzzVersionResourceOnce),
            -1);
}

}  // namespace file_version_test
