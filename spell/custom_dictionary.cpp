// The in-memory table of a custom dictionary: lookups, adding and removing entries, listing.
#include "custom_dictionary.h"

#include "code_page_text.h"
#include "hash_table_math.h"

namespace spell {

// Keeps each entry as bytes in pool_ and finds it through slots_, a hash table whose positive
// values are the entry's pool offset plus one. The public calls load the dictionary on first use;
// additions and removals then go through AddTracked and RemoveTracked, which change the table,
// record the change while tracking is on and keep the count of the type. The lists per type serve
// access by index and are rebuilt from the slots when type_lists_current_ is false. Removal only
// marks a slot, so pool bytes stay where they are and offsets remain valid.
TCustomDictionary::~TCustomDictionary() {
  try {
    // A virtual call in a destructor runs this class's own version, as any derived part is already
    // gone. An exception must not leave the destructor, since that would end the program.
    SetLoaded(false);
  } catch (...) {
    // A failed write is dropped, as every write failure of the dictionaries is.
  }
}

std::unique_ptr<TCustomDictionary> TCustomDictionary::CreateEmpty() const {
  return std::make_unique<TCustomDictionary>();
}

void TCustomDictionary::EnsureLoaded() {
  if (!loaded_) SetLoaded(true);
}

int& TCustomDictionary::CountOf(char type) {
  switch (type) {
    case kIgnoreEntry:
      return ignore_count_;
    case kExcludeEntry:
      return exclude_count_;
    // Any type other than the two above counts as auto-correct, whereas TypeList gives null for an
    // unknown type.
    default:
      return auto_correct_count_;
  }
}

std::vector<std::int32_t>* TCustomDictionary::TypeList(char type) {
  switch (type) {
    case kIgnoreEntry:
      return &ignore_list_;
    case kExcludeEntry:
      return &exclude_list_;
    case kAutoCorrectEntry:
      return &auto_correct_list_;
    default:
      return nullptr;
  }
}

std::int32_t TCustomDictionary::NextText(std::int32_t offset) const {
  const std::size_t nul = pool_.find('\0', static_cast<std::size_t>(offset));
  // When no NUL follows, the result is PoolSize(), which TextAt answers with an empty text. For an
  // 'A' entry with "teh" and "the" at the pool's start, the word is at 1, its NUL at 4, and
  // NextText(1) gives 5, where the replacement begins.
  return nul == std::string::npos ? PoolSize() : static_cast<std::int32_t>(nul + 1);
}

std::string TCustomDictionary::TextAt(std::int32_t offset) const {
  if (offset < 0 || offset >= PoolSize()) return {};
  // The view runs on to the end of the pool, so ending the text at its NUL is left to the decoder.
  return TextFromCodePage(code_page_, std::string_view(pool_).substr(static_cast<std::size_t>(offset)));
}

void TCustomDictionary::PutInTable(std::vector<std::int32_t>& slots, const std::string& key,
                                   std::int32_t value) const {
  const auto size = static_cast<std::int32_t>(slots.size());
  std::int32_t i = HashText(key, size);
  // A deleted home slot is reused at once. That cannot hide a second copy of the word, because
  // AddEntry has already searched the whole probe path.
  if (slots[static_cast<std::size_t>(i)] <= 0) {
    slots[static_cast<std::size_t>(i)] = value;
    return;
  }
  // Deleted slots are passed over for an empty one. Live entries fill at most a quarter of
  // the table, so a deleted slot met on the way is the fallback should no empty one remain.
  const std::int32_t step = HashStep(i);
  std::int32_t first_deleted = -1;
  for (std::int32_t probes = 0; probes < size; ++probes) {
    i = (i + step) % size;
    const std::int32_t slot = slots[static_cast<std::size_t>(i)];
    if (slot == 0) {
      slots[static_cast<std::size_t>(i)] = value;
      return;
    }
    if (slot < 0 && first_deleted < 0) first_deleted = i;
  }
  if (first_deleted >= 0) slots[static_cast<std::size_t>(first_deleted)] = value;
}

// Puts the live entries into a fresh table, which also drops the deleted markers. Entries keep
// their pool offsets and only change slots, so the lists, kept in slot order, become stale.
void TCustomDictionary::Rehash(std::size_t slot_count) {
  std::vector<std::int32_t> rebuilt(slot_count, 0);
  for (const std::int32_t value : slots_) {
    if (value > 0) PutInTable(rebuilt, TextAt(value), value);
  }
  slots_ = std::move(rebuilt);
  type_lists_current_ = false;
}

TCustomDictionary::FindResult TCustomDictionary::Find(char type, const std::string& word) {
  FindResult result;
  // An empty table must be caught here, as hashing and the probe step need a size above 0.
  if (slots_.empty()) return result;
  const auto size = static_cast<std::int32_t>(slots_.size());
  std::int32_t i = HashText(word, size);
  const std::int32_t step = HashStep(i);
  for (std::int32_t probes = 0;; ++probes) {
    const std::int32_t value = slots_[static_cast<std::size_t>(i)];
    result.slot_value = value;
    result.slot_index = i;
    // An empty slot ends the search, but a deleted one does not: the word may have been placed
    // further along while that slot was still in use.
    if (value == 0) return result;
    if (value > 0 && TextAt(value) == word) {
      // The type byte lies just before the word. The search stops even when the type differs,
      // because a word has at most one entry across all types.
      const char stored_type = pool_[static_cast<std::size_t>(value - 1)];
      result.found = type == kAnyEntry || stored_type == type;
      return result;
    }
    i = (i + step) % size;
    if (probes >= size) {
      // No empty slot left: deleted markers filled the table.
      Rehash(slots_.size());
      // The old slot index means nothing after the rehash, so a blank result is returned; the
      // probes had gone round without meeting the word.
      return FindResult{};
    }
  }
}

void TCustomDictionary::AppendToPool(const std::string& bytes) {
  // One step is enough, because an entry has at most kEntryBufferBytes bytes. On an empty pool the
  // difference is 0, so the first entry always reserves.
  if (bytes.size() >= pool_allocated_ - pool_.size()) {
    pool_allocated_ += kPoolStepBytes;
    pool_.reserve(pool_allocated_);
  }
  pool_ += bytes;
}

void TCustomDictionary::AddToHash(const std::string& word, std::int32_t value) {
  // word_count_ already includes the new word. A table of 1000 slots would grow at the 250th live
  // entry, since 250 * 4 reaches 1000, and a table without slots grows at the first.
  if (static_cast<std::int64_t>(word_count_) * 4 >= static_cast<std::int64_t>(slots_.size())) {
    Rehash(static_cast<std::size_t>(NextHashSize(static_cast<std::int64_t>(slots_.size()))));
  }
  PutInTable(slots_, word, value);
}

bool TCustomDictionary::AddEntry(char type, const std::string& word,
                                 const std::string& replacement) {
  // This limit counts the texts as passed in; the checks on kEntryBufferBytes below apply to their
  // encoded form.
  if (word.size() + replacement.size() > kMaxEntryCharacters) return false;
  std::string entry(1, type);
  const std::string encoded_word = TextToCodePage(code_page_, word, kEntryBufferBytes - 1);
  entry += encoded_word;
  entry += '\0';
  if (type == kAutoCorrectEntry) {
    // An entry whose encoded form would not fit the entry buffer is refused as over-long.
    const std::size_t room = kEntryBufferBytes > entry.size() ? kEntryBufferBytes - entry.size() - 1 : 0;
    const std::string encoded = TextToCodePage(code_page_, replacement, room);
    if (encoded.empty() && !replacement.empty()) return false;
    entry += encoded;
    entry += '\0';
  }
  if (word.empty() || encoded_word.empty() || entry.size() > kEntryBufferBytes) return false;
  // Searches all types, so a word accepted as 'I' cannot also be added as 'E' or 'A' until it is
  // removed. Nothing has been stored yet, so a refusal leaves the pool unchanged.
  if (Find(kAnyEntry, word).found) return false;
  // Taken before the append: the type byte lands at PoolSize() and the word one further. In an
  // empty pool "cat" gets 1 and fills 5 bytes, so the next entry gets 6. A value is thus never 0,
  // which marks an empty slot.
  const std::int32_t value = PoolSize() + 1;
  AppendToPool(entry);
  ++word_count_;
  AddToHash(word, value);
  // If AddToHash had to rehash, the lists are stale and this is skipped; the next IndexTypeLists
  // picks the entry up from the slots.
  if (type_lists_current_) AddToTypeList(type, value);
  return true;
}

bool TCustomDictionary::RemoveEntry(char type, const std::string& word) {
  const FindResult found = Find(type, word);
  if (!found.found) return false;
  // Marked -1 rather than 0, so that searches still pass over this slot to words placed behind it.
  slots_[static_cast<std::size_t>(found.slot_index)] = -1;
  type_lists_current_ = false;
  --word_count_;
  return true;
}

void TCustomDictionary::AddToTypeList(char type, std::int32_t slot_value) {
  if (auto* list = TypeList(type)) list->push_back(slot_value);
}

void TCustomDictionary::IndexTypeLists() {
  if (type_lists_current_) return;
  for (auto* list : {&ignore_list_, &exclude_list_, &auto_correct_list_}) list->clear();
  ignore_list_.reserve(static_cast<std::size_t>(ignore_count_) + 256);
  exclude_list_.reserve(static_cast<std::size_t>(exclude_count_) + 256);
  auto_correct_list_.reserve(static_cast<std::size_t>(auto_correct_count_) + 256);
  for (const std::int32_t value : slots_) {
    if (value > 0) AddToTypeList(pool_[static_cast<std::size_t>(value - 1)], value);
  }
  type_lists_current_ = true;
}

std::vector<std::string>& TCustomDictionary::ChangeList(char type, bool added) {
  switch (type) {
    case kIgnoreEntry:
      return added ? changes_.added_ignore : changes_.removed_ignore;
    case kExcludeEntry:
      return added ? changes_.added_exclude : changes_.removed_exclude;
    default:
      return added ? changes_.added_auto_correct : changes_.removed_auto_correct;
  }
}

bool TCustomDictionary::AddTracked(char type, const std::string& word,
                                   const std::string& replacement) {
  EnsureLoaded();
  if (!AddEntry(type, word, replacement)) return false;
  if (tracking_) {
    // Only successful changes are recorded. added_replacements gets one text for each word in
    // added_auto_correct, so equal indexes belong together.
    ChangeList(type, true).push_back(word);
    if (type == kAutoCorrectEntry) changes_.added_replacements.push_back(replacement);
  }
  modified_ = true;
  // AddEntry maintains word_count_ but not the count per type, which is kept here and in
  // RemoveTracked.
  ++CountOf(type);
  return true;
}

bool TCustomDictionary::RemoveTracked(char type, const std::string& word) {
  EnsureLoaded();
  if (!RemoveEntry(type, word)) return false;
  if (tracking_) ChangeList(type, false).push_back(word);
  modified_ = true;
  --CountOf(type);
  return true;
}

bool TCustomDictionary::AddIgnore(const std::string& word) { return AddTracked(kIgnoreEntry, word, ""); }
bool TCustomDictionary::AddExclude(const std::string& word) { return AddTracked(kExcludeEntry, word, ""); }
bool TCustomDictionary::AddAutoCorrect(const std::string& word, const std::string& replacement) {
  return AddTracked(kAutoCorrectEntry, word, replacement);
}
bool TCustomDictionary::RemoveIgnore(const std::string& word) { return RemoveTracked(kIgnoreEntry, word); }
bool TCustomDictionary::RemoveExclude(const std::string& word) { return RemoveTracked(kExcludeEntry, word); }
bool TCustomDictionary::RemoveAutoCorrect(const std::string& word) {
  return RemoveTracked(kAutoCorrectEntry, word);
}

bool TCustomDictionary::IsIgnored(const std::string& word) {
  EnsureLoaded();
  return Find(kIgnoreEntry, word).found;
}

bool TCustomDictionary::IsExcluded(const std::string& word) {
  EnsureLoaded();
  return Find(kExcludeEntry, word).found;
}

bool TCustomDictionary::GetAutoCorrect(const std::string& word, std::string& replacement) {
  EnsureLoaded();
  const FindResult found = Find(kAutoCorrectEntry, word);
  // The output is overwritten even when the word is not found, so a caller's earlier text does not
  // survive.
  replacement = found.found ? TextAt(NextText(found.slot_value)) : std::string();
  return found.found;
}

int TCustomDictionary::GetIgnoreCount() {
  EnsureLoaded();
  IndexTypeLists();
  return ignore_count_;
}

int TCustomDictionary::GetExcludeCount() {
  EnsureLoaded();
  IndexTypeLists();
  return exclude_count_;
}

int TCustomDictionary::GetAutoCorrectCount() {
  EnsureLoaded();
  IndexTypeLists();
  return auto_correct_count_;
}

std::string TCustomDictionary::ListedText(char type, int index, std::string* replacement) {
  EnsureLoaded();
  IndexTypeLists();
  // The dereference relies on type being one of the three stored types; kAnyEntry has no list.
  const std::vector<std::int32_t>& list = *TypeList(type);
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
    if (replacement) replacement->clear();
    return {};
  }
  const std::int32_t value = list[static_cast<std::size_t>(index)];
  if (replacement) *replacement = TextAt(NextText(value));
  return TextAt(value);
}

std::string TCustomDictionary::GetIgnoreWord(int index) { return ListedText(kIgnoreEntry, index, nullptr); }
std::string TCustomDictionary::GetExcludeWord(int index) { return ListedText(kExcludeEntry, index, nullptr); }
void TCustomDictionary::GetAutoCorrectPair(int index, std::string& word, std::string& replacement) {
  word = ListedText(kAutoCorrectEntry, index, &replacement);
}

void TCustomDictionary::ResetContents() {
  // Empties the contents and the recorded changes together, but leaves the file name and the
  // loaded and modified flags alone.
  ignore_count_ = exclude_count_ = auto_correct_count_ = word_count_ = 0;
  pool_.clear();
  pool_.shrink_to_fit();
  pool_allocated_ = 0;
  slots_.clear();
  for (auto* list : {&ignore_list_, &exclude_list_, &auto_correct_list_}) list->clear();
  type_lists_current_ = false;
  changes_ = ChangeLists{};
}

void TCustomDictionary::Clear() {
  // Loads first, so that a later call does not load the file's entries back into the emptied
  // dictionary.
  EnsureLoaded();
  ResetContents();
}

}  // namespace spell
