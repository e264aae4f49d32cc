// A custom dictionary: the user's accepted words ('I'), excluded words ('E') and auto-correct
// pairs ('A'), kept as an open-addressing hash table over a byte pool of typed entries, and
// stored in exactly that layout in an ".adu" file. The same class serves the learning
// dictionary and, without a file, dictionaries that live in memory only.
//
// File layout (integers little-endian; B the banner length, H the slot count, P the pool size):
//   0        B     banner: 119 bytes for version 4.0 (ANSI entries), 139 for 4.1 (UTF-8)
//   B        1     0x00
//   B+1      1     0x1A
//   B+2      4     ignore count ('I' entries)
//   B+6      4     exclude count ('E')
//   B+10     4     auto-correct count ('A')
//   B+14     4     word count: live entries, all types
//   B+18     4     H: 0 or one of kHashTableSizes
//   B+22     4H    slots, signed: 0 empty, -1 deleted, v > 0 the entry whose type byte is at
//                  pool offset v-1
//   B+22+4H  4     P
//   B+26+4H  P     pool: type byte, word, NUL, and for 'A' the replacement and a NUL
//
// Changes are recorded while a file name is set and written back on flush or unload; when the
// file changed on disk meanwhile, they are replayed on the newer file instead of overwriting it.
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/file_descriptor.h"
#include "spell_files.h"

namespace spell {

inline constexpr char kIgnoreEntry = 'I';
inline constexpr char kExcludeEntry = 'E';
inline constexpr char kAutoCorrectEntry = 'A';
inline constexpr char kAnyEntry = '*';

// Word and replacement together may have at most this many characters.
inline constexpr std::size_t kMaxEntryCharacters = 500;
// An encoded entry (type byte, texts and their NULs) fits this buffer.
inline constexpr std::size_t kEntryBufferBytes = 512;
// The pool grows in steps of this many bytes.
inline constexpr std::size_t kPoolStepBytes = 65535;

class TCustomDictionary {
 public:
  TCustomDictionary() = default;
  // Unloads, so that changes are flushed.
  virtual ~TCustomDictionary();

  TCustomDictionary(const TCustomDictionary&) = delete;
  TCustomDictionary& operator=(const TCustomDictionary&) = delete;

  // Takes the name when the file is usable (or can be created); otherwise nothing changes.
  // Unloads first (flushing to the old file) and loads again when it was loaded.
  virtual void SetFilename(const std::string& file_name);
  virtual void SetLoaded(bool loaded);

  virtual int GetIgnoreCount();
  virtual int GetExcludeCount();
  virtual int GetAutoCorrectCount();

  // Writes the changes back (plain save, or merge into a file changed on disk).
  virtual void Flush();
  // Writes the whole dictionary to another file; name and modified flag stay.
  virtual void SaveAs(const std::string& file_name);

  // Listing in slot order; an index out of range gives empty texts.
  virtual std::string GetIgnoreWord(int index);
  virtual std::string GetExcludeWord(int index);
  virtual void GetAutoCorrectPair(int index, std::string& word, std::string& replacement);

  virtual bool IsIgnored(const std::string& word);
  virtual bool IsExcluded(const std::string& word);
  virtual bool GetAutoCorrect(const std::string& word, std::string& replacement);

  virtual bool AddIgnore(const std::string& word);
  virtual bool AddExclude(const std::string& word);
  virtual bool AddAutoCorrect(const std::string& word, const std::string& replacement);
  virtual bool RemoveIgnore(const std::string& word);
  virtual bool RemoveExclude(const std::string& word);
  virtual bool RemoveAutoCorrect(const std::string& word);

  // Empties the dictionary in memory; does not set the modified flag.
  virtual void Clear();

  virtual std::unique_ptr<TCustomDictionary> CreateEmpty() const;

  const std::string& FileName() const { return file_name_; }
  bool Loaded() const { return loaded_; }
  bool Modified() const { return modified_; }
  bool Damaged() const { return damaged_; }
  void SetModified(bool modified) { modified_ = modified; }
  int CodePage() const { return code_page_; }
  int WordCount() const { return word_count_; }
  int HashSize() const { return static_cast<int>(slots_.size()); }
  std::int32_t PoolSize() const { return static_cast<std::int32_t>(pool_.size()); }
  std::size_t PoolAllocatedBytes() const { return pool_allocated_; }

  // The file as SaveToFile writes it.
  std::string EncodeFile() const;

 protected:
  struct FindResult {
    bool found = false;
    std::int32_t slot_value = 0;
    std::int32_t slot_index = -1;
  };

  // True when the file is usable: a known banner, or no file yet that could be created. With
  // keep_open the descriptor stays open after the banner's two trailing bytes (none when there
  // is no file yet).
  // code_page receives the encoding the banner names.
  virtual bool CheckFile(const std::string& file_name, bool keep_open, os::FileDescriptor& handle,
                         int& code_page);
  // Reads counts, slots and pool; a damaged file leaves an empty dictionary, and the file is
  // moved aside before the next save rather than overwritten (see SetDamagedFileAside).
  virtual void ReadFromHandle(int handle);
  virtual void SaveToFile(const std::string& file_name);
  virtual void AddToTypeList(char type, std::int32_t slot_value);
  virtual void IndexTypeLists();
  // The pool offset just after the NUL of the text at offset.
  virtual std::int32_t NextText(std::int32_t offset) const;
  // The text at a pool offset, as ANSI.
  virtual std::string TextAt(std::int32_t offset) const;
  virtual FindResult Find(char type, const std::string& word);
  virtual void AppendToPool(const std::string& bytes);
  virtual void PutInTable(std::vector<std::int32_t>& slots, const std::string& key,
                          std::int32_t value) const;
  virtual void AddToHash(const std::string& word, std::int32_t value);
  virtual bool AddEntry(char type, const std::string& word, const std::string& replacement);
  virtual bool RemoveEntry(char type, const std::string& word);

 private:
  struct ChangeLists {
    std::vector<std::string> removed_ignore, removed_exclude, removed_auto_correct;
    std::vector<std::string> added_ignore, added_exclude, added_auto_correct;
    std::vector<std::string> added_replacements;
  };

  void EnsureLoaded();
  void ResetContents();
  void Rehash(std::size_t slot_count);
  bool AddTracked(char type, const std::string& word, const std::string& replacement);
  bool RemoveTracked(char type, const std::string& word);
  void ReplayChanges(TCustomDictionary& target) const;
  // Moves the damaged file to a new name "<file>.damaged<n>" (never replacing a file) so
  // that the words it may still hold survive the next save; false when it could not be moved.
  bool SetDamagedFileAside() const;
  std::string ListedText(char type, int index, std::string* replacement);
  int& CountOf(char type);
  // The recorded additions or removals of one type.
  std::vector<std::string>& ChangeList(char type, bool added);
  std::vector<std::int32_t>* TypeList(char type);

  std::string file_name_;
  bool loaded_ = false;
  bool modified_ = false;
  bool tracking_ = false;
  bool damaged_ = false;  // the file failed to load; it must not be overwritten
  int ignore_count_ = 0;
  int exclude_count_ = 0;
  int auto_correct_count_ = 0;
  int word_count_ = 0;
  // The file's stamp when it was loaded; nothing for a file that did not exist yet.
  std::optional<FileStamp> loaded_stamp_;
  std::string pool_;
  std::size_t pool_allocated_ = 0;  // grows in kPoolStepBytes steps
  int code_page_ = 65001;
  std::vector<std::int32_t> slots_;
  std::vector<std::int32_t> ignore_list_, exclude_list_, auto_correct_list_;
  bool type_lists_current_ = false;
  ChangeLists changes_;
};

}  // namespace spell
