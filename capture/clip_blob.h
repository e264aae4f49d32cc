// All clipboard formats of one clip: an ordered list of format chunks, the options and format
// rules that decide which chunks are kept, a cached CRC-32 hash over the kept chunks and the
// binary form stored in a clip row's ClipBlob field. Used on the GUI thread only, by one road
// at a time (capture, paste, clip panel, interrogator).
//
// Binary form, little-endian, no padding:
//   offset  size  field
//   0       4     start sentinel, signed 1234
//   4       4     version, signed 203 (older versions cannot be read)
//   8       4     blob hash, unsigned
//   12      4     chunk count, signed
//   16      ...   chunk records, one per kept chunk in list order
//   last 4  4     end sentinel, signed 4321
// Chunk record:
//   0       4     chunk sentinel, signed 1423
//   4       4     format id, unsigned
//   8       1     external, 0 or 1
//   9       4     retrieval time, unsigned milliseconds
//   13      4     length, unsigned          (only when not external)
//   17      len   data                      (only when not external)
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/blob_rule_set.h"
#include "capture/clip_format_chunk.h"
#include "platform/desktop/clipboard_formats.h"

namespace desktop {
class Clipboard;
class ClipboardFormatRegistry;
}

namespace capture {

inline constexpr std::int32_t kBlobStartSentinel = 1234;
inline constexpr std::int32_t kBlobVersion = 203;
inline constexpr std::int32_t kBlobEndSentinel = 4321;
inline constexpr std::int32_t kChunkSentinel = 1423;
inline constexpr std::size_t kBlobHeaderSize = 16;
inline constexpr std::size_t kBlobTrailerSize = 4;
inline constexpr std::size_t kExternalChunkRecordSize = 13;
inline constexpr std::size_t kChunkRecordHeaderSize = 17;
// A metafile picture's header: mapping mode, x extent, y extent, metafile handle.
inline constexpr std::size_t kMetaFilePictHeaderBytes = 16;
// Each chunk gives at most this many data bytes to the hash in short-hash mode.
inline constexpr std::size_t kShortHashBytes = 80;

// No single format, and no sum of the formats read from one clipboard, may pass this size.
inline constexpr std::uint64_t kMaxClipboardBytes = 2000000000;

inline constexpr const char* kViewerIgnoreFormatName = desktop::kViewerIgnoreFormatName;
inline constexpr const char* kPlacedFormatName = "QVN Placed Clipboard";

inline constexpr const char* kSentinelErrorText = "ERROR did not find expected sentinel value";
inline constexpr const char* kOldVersionErrorText =
    "ERROR old incompatible clipblob version, can't read data from clipblob";

// The clip row keeps the unsigned hash bit for bit in a signed 32-bit field.
inline std::int32_t StoredHashValue(std::uint32_t hash) { return static_cast<std::int32_t>(hash); }

class KvClipBlob {
 public:
  // Registers the two private format names with the registry; the blob reads and restores
  // the given clipboard. Both must outlive the blob.
  KvClipBlob(desktop::ClipboardFormatRegistry& registry, desktop::Clipboard& clipboard);
  // A blob that never reaches a clipboard (a stored clip's): opening the clipboard fails.
  explicit KvClipBlob(desktop::ClipboardFormatRegistry& registry);
  virtual ~KvClipBlob() = default;
  KvClipBlob(const KvClipBlob&) = delete;
  KvClipBlob& operator=(const KvClipBlob&) = delete;

  // Puts an external data file (an image kept outside the blob) on the clipboard, which the
  // caller holds open and emptied; this class has none to put.
  virtual bool restoreExternalDataFile(std::string file_name);

  // Empties the chunks, the last error, the clip index, scan time, drop all and the hash;
  // options, rules and the format-name table stay.
  void reset();
  void clear() { reset(); }

  BlobRuleSet& getRuleSet() { return rule_set_; }
  const BlobRuleSet& getRuleSet() const { return rule_set_; }
  std::int32_t getClipIndex() const { return clip_index_; }
  void setClipIndex(std::int32_t index) { clip_index_ = index; }

  // Options.
  void setSkipBitmap(bool on) { skip_bitmap_ = on; }
  void setSkipImages(bool on) { skip_images_ = on; }
  void setSkipLocale(bool on) { skip_locale_ = on; }
  void setSkipUnicode(bool on) { skip_unicode_ = on; }
  void setSkipRichText(bool on) { skip_rich_text_ = on; }
  void setSkipHtml(bool on) { skip_html_ = on; }
  void setSkipOther(bool on) { skip_other_ = on; }
  void setObeySecurityIgnore(bool on) { obey_viewer_ignore_ = on; }
  void setMarkRestoredClipboard(bool on) { mark_restored_ = on; }
  void setShortHash(bool on) { short_hash_ = on; }
  void setApplyAdvancedRules(bool on) { apply_rules_ = on; }
  bool getSkipBitmap() const { return skip_bitmap_; }
  bool getSkipImages() const { return skip_images_; }
  bool getSkipLocale() const { return skip_locale_; }
  bool getSkipUnicode() const { return skip_unicode_; }
  bool getSkipRichText() const { return skip_rich_text_; }
  bool getSkipHtml() const { return skip_html_; }
  bool getSkipOther() const { return skip_other_; }
  bool getObeySecurityIgnore() const { return obey_viewer_ignore_; }
  bool getMarkRestoredClipboard() const { return mark_restored_; }
  bool getShortHash() const { return short_hash_; }
  bool getApplyAdvancedRules() const { return apply_rules_; }

  std::uint32_t getViewerIgnoreFormatId() const { return viewer_ignore_format_id_; }
  std::uint32_t getPlacedFormatId() const { return placed_format_id_; }
  bool getDropAll() const { return drop_all_; }
  void setDropAll(bool drop_all) { drop_all_ = drop_all; }
  std::uint32_t getScanTime() const { return scan_time_ms_; }
  void setScanTime(std::uint32_t time_ms) { scan_time_ms_ = time_ms; }
  bool isClipboardOpen() const { return clipboard_open_; }
  void setClipboardOpen(bool open) { clipboard_open_ = open; }

  // Chunk list. Requires (the At accessors): index < getChunkCount().
  std::size_t getChunkCount() const { return chunks_.size(); }
  void appendChunk(KvClipFormatChunk chunk) { chunks_.push_back(std::move(chunk)); }
  std::int32_t findChunkIndex(std::uint32_t format_id) const;
  const KvClipFormatChunk* findChunk(std::uint32_t format_id) const;
  KvClipFormatChunk& getChunkAt(std::size_t index) { return chunks_.at(index); }
  const KvClipFormatChunk& getChunkAt(std::size_t index) const { return chunks_.at(index); }
  std::int32_t getChunkLengthAt(std::size_t index) const { return getChunkAt(index).getLength(); }
  // After the user edited the clip's 8-bit text: the first CF_UNICODETEXT chunk takes that
  // text's characters (escapes restored, a 16-bit NUL after them), so both copies paste alike.
  // The cached hash stays: it names the clip as captured. False when there is no such chunk.
  bool replaceUnicodeText(std::string_view ansi_text);
  // After the user edited the clip's text: the HTML and RTF copies still hold the text as
  // captured, and a program that pastes them would get it back; they go, and such a program
  // takes the edited text instead. How many chunks went.
  std::size_t dropRichTextCopies();
  const std::string& getChunkDataAt(std::size_t index) const { return getChunkAt(index).getData(); }

  // Format names. A name asked of the desktop is remembered, "unknown format" included, so
  // the desktop is asked at most once per id.
  std::string getFormatName(std::uint32_t format_id) const;
  // "\"CF_TEXT\" [0001]"
  std::string describeFormat(std::uint32_t format_id) const;
  // The lowest id whose table name equals the text exactly; -1 when none. Never asks the
  // desktop.
  std::int32_t getFormatIdFromName(const std::string& name) const;
  std::string getKnownFormatNames() const;

  // Save decision.
  std::size_t countChunksToSave() const;
  bool hasChunksToSave() const { return countChunksToSave() > 0; }
  bool hasSavedFormat(std::uint32_t format_id) const;
  // One pass in list order; each chunk is judged against the list as already shortened.
  void eraseUnsavedChunks();

  // Capture steps that need no clipboard: the source application for the rules (lowered),
  // the rules themselves, and the private formats that drop the whole capture.
  void setCurrentAppName(const std::string& app_name);
  void processAdvancedRules();
  void checkIgnoreFormats();

  // Hash: the cache once non-zero, until a reset or load.
  std::uint32_t getHash() const;
  std::uint32_t computeHash() const;

  // Binary form.
  std::size_t calcSaveInternalClipboardDataAsBlobSizeInBytes() const;
  // The whole binary form; empty when no chunk is kept.
  std::vector<std::uint8_t> saveInternalClipboardDataAsBinaryBlob() const;
  // Requires: buffer.size() is calcSaveInternalClipboardDataAsBlobSizeInBytes(); otherwise
  // raises the writer's discrepancy error without writing past the buffer.
  void saveInternalClipboardDataIntoBinaryBlobMemory(std::span<std::uint8_t> buffer) const;
  // Replaces the chunks by those of a binary blob. False for an older version; a wrong
  // sentinel throws ClipBlobError, bytes that do not add up raise classlib::Exception. Chunks
  // read before a failure stay.
  bool loadInternalClipboardDataFromBinaryBlob(std::span<const std::uint8_t> bytes);

  // Content queries.
  bool hasSavedFormatNamed(const std::string& name) const;
  bool hasRichText() const;
  bool hasHtml() const;
  bool hasUnicodeText() const;
  std::string getRichText() const;
  std::string getHtmlText() const;
  std::string getUnicodeText() const;
  const KvClipFormatChunk* findImageChunk() const;
  bool hasImage() const { return findImageChunk() != nullptr; }
  const KvClipFormatChunk* getTextChunk() const;
  bool hasOtherFormat() const;
  bool isOnlyExternalText() const;
  // Whether a chunk to save holds something read from the clipboard: the placeholder of a
  // failed read holds nothing, and a text of terminating zeros alone is an empty text.
  bool hasCapturedContent() const;
  // The SourceURL of the HTML chunk's header, empty when there is none.
  std::string getHtmlSourceUrl() const;

  // Reading the clipboard: every format in the desktop's order, one chunk each (a placeholder
  // carrying the error when a format could not be read), then the drop-all test. False when
  // the clipboard could not be opened or closed, a format failed or the total size limit
  // stopped the reading; the chunks read are kept in every case. skip_early_test fetches
  // formats that the options or rules would reject unseen.
  bool storeClipboardContents(bool skip_early_test);
  // Up to five tries, 100 + 20 x try milliseconds apart; a no-op when this blob holds it open.
  bool openClipboard();
  bool closeClipboard();
  // Whether a format is refused before its data is fetched (redundant, or rejected by a rule
  // on format and application alone).
  bool isEarlyRejected(std::uint32_t format_id);

  // Restoring: empties the clipboard and puts the chunks (all, or only the one at only_chunk)
  // back, then the placed marker. An external text chunk gets forced_text (with its NUL) when
  // that is not null; an external image chunk the file forced_file names, when not empty.
  // True when any chunk was put and the clipboard closed; an empty blob is true untouched.
  bool restoreClipboardContents(const char* forced_text, std::string forced_file,
                                std::int32_t only_chunk);
  bool restoreSingleChunk(std::int32_t index) {
    return restoreClipboardContents("", std::string(), index);
  }
  // Requires: the caller holds the clipboard open. The marker's two bytes 01 00.
  bool putQvnPlacedClipboardFormatOnClipboard();
  bool markClipboardAsPlaced();
  // Requires: this blob holds the clipboard open. Puts bytes as one format.
  bool putOnClipboard(std::uint32_t format_id, const void* data, std::int32_t length);

  // Texts for the user.
  std::string getSummary() const;
  std::string getReport(bool verbose) const;

  // Errors: texts joined by " | " until a reset or clearLastError.
  const std::string& getLastError() const { return last_error_; }
  void clearLastError() { last_error_.clear(); }
  // With throw_error, throws ClipBlobError carrying the text after adding it.
  void addError(const std::string& text, bool throw_error);
  // As addError with the pending system error's text when there is one.
  void addErrorWithSystemText(const std::string& text, bool throw_error);

 private:
  const KvClipFormatChunk* findChunkWithData(bool (*matches)(const KvClipBlob&,
                                                             const KvClipFormatChunk&)) const;
  std::string dataOfFirstChunkNamed(bool (*name_matches)(std::string_view)) const;

  std::optional<KvClipFormatChunk> readFormat(std::uint32_t format_id, bool skip_early_test);

  desktop::ClipboardFormatRegistry& registry_;
  desktop::Clipboard* clipboard_ = nullptr;  // none for a blob that never reaches one
  BlobRuleSet rule_set_;
  std::int32_t clip_index_ = -1;
  bool clipboard_open_ = false;
  std::deque<KvClipFormatChunk> chunks_;
  bool skip_bitmap_ = false;
  bool skip_images_ = false;
  bool skip_locale_ = false;
  bool skip_unicode_ = false;
  bool skip_rich_text_ = false;
  bool skip_html_ = false;
  bool skip_other_ = false;
  bool obey_viewer_ignore_ = true;
  bool mark_restored_ = true;
  bool short_hash_ = false;
  bool apply_rules_ = true;
  std::uint32_t viewer_ignore_format_id_ = 0;
  std::uint32_t placed_format_id_ = 0;
  mutable std::map<std::uint32_t, std::string> format_names_;  // a cache: only grows
  std::string last_error_;
  std::uint32_t scan_time_ms_ = 0;
  bool drop_all_ = false;
  mutable std::uint32_t cached_hash_ = 0;  // 0: not computed
};

}  // namespace capture
