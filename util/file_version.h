// CFileVersion: the version strings of a program file (description, version, internal name,
// company, product name and version), for recording which program a clip came from. Opened
// on a Windows program file with a version resource; a program of this platform (ELF) has
// none and stays closed, with empty answers. Never throws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFileVersion {
 public:
  CFileVersion() = default;
  ~CFileVersion() { Close(); }
  CFileVersion(const CFileVersion&) = delete;
  CFileVersion& operator=(const CFileVersion&) = delete;

  // True when the file has version data with a translation table; otherwise closed.
  bool Open(const std::string& fileName);
  void Close();
  bool IsOpen() const { return !version_data_.empty(); }

  // The language in the high 16 bits and the code page in the low 16 bits of the first entry
  // of the file's translation table; 0 when closed.
  std::uint32_t getTranslation() const { return translation_; }

  // The value's text from "\StringFileInfo\<translation as 8 lower-case hex digits>\<name>";
  // translation 0 means the one Open found. Empty when closed or missing.
  std::string QueryValue(const std::string& valueName, std::uint32_t translation = 0) const;

  std::string GetFileDescription() const { return QueryValue("FileDescription"); }
  std::string GetFileVersion() const { return QueryValue("FileVersion"); }
  std::string GetInternalName() const { return QueryValue("InternalName"); }
  std::string GetCompanyName() const { return QueryValue("CompanyName"); }
  std::string GetProductName() const { return QueryValue("ProductName"); }
  std::string GetProductVersion() const { return QueryValue("ProductVersion"); }

 private:
  std::vector<std::uint8_t> version_data_;
  std::uint32_t translation_ = 0;
};
