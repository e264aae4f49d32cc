// One clipboard format's data inside a clip blob: a plain value; the blob's list holds copies.
// The format tests take the blob because names come from the blob's format-name table.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

class KvClipBlob;
class BlobByteReader;
class BlobByteWriter;

class KvClipFormatChunk {
 public:
  KvClipFormatChunk() = default;
  explicit KvClipFormatChunk(std::uint32_t format_id) : format_id_(format_id) {}
  // Copies length bytes from data; a null pointer or a length of 0 or less gives no data.
  KvClipFormatChunk(std::uint32_t format_id, const void* data, std::int32_t length,
                    std::string error_text);

  void reset() { *this = KvClipFormatChunk(); }

  std::uint32_t getFormatId() const { return format_id_; }
  // Always the size of the data: 0 for an external chunk, whose data lives outside the blob.
  std::int32_t getLength() const { return static_cast<std::int32_t>(data_.size()); }
  const std::string& getData() const { return data_; }
  bool isExternal() const { return external_; }
  bool getSaveFlag() const { return save_flag_; }
  bool getHashFlag() const { return hash_flag_; }
  std::int32_t getPosition() const { return position_; }
  const std::string& getErrorText() const { return error_text_; }
  std::uint32_t getRetrievalTime() const { return retrieval_time_ms_; }

  void setSaveFlag(bool save) { save_flag_ = save; }
  void setHashFlag(bool hash) { hash_flag_ = hash; }
  void setPosition(std::int32_t position) { position_ = position; }
  void setRetrievalTime(std::uint32_t time_ms) { retrieval_time_ms_ = time_ms; }
  // The data went to the clip row's text or an external image file.
  void markExternal() {
    external_ = true;
    data_.clear();
  }

  // Names from the blob's table; the short name is what follows the last "/".
  std::string getFormatName(const KvClipBlob& blob) const;
  std::string getShortFormatName(const KvClipBlob& blob) const;
  bool hasNoStoredData() const { return external_ || !error_text_.empty() || data_.empty(); }

  bool isPlainTextFormat() const;
  bool isUnicodeTextFormat() const;
  bool isRichTextFormat(const KvClipBlob& blob) const;
  bool isHtmlFormat(const KvClipBlob& blob) const;
  bool isImageFormat(const KvClipBlob& blob) const;
  bool isOtherFormat(const KvClipBlob& blob) const;

  // Whether the chunk adds nothing worth keeping next to the blob's other chunks.
  bool isRedundantInBlob(const KvClipBlob& blob) const;
  bool shouldSaveChunk(const KvClipBlob& blob) const {
    return save_flag_ && !isRedundantInBlob(blob);
  }

  // Putting the chunk back on the clipboard the blob holds open, by its format.
  bool putChunkOnClipboard(KvClipBlob& blob) const;
  bool restoreClipboardChunkContents(KvClipBlob& blob, const void* data,
                                     std::int32_t length) const;
  bool restoreEnhMetaFileContents(KvClipBlob& blob) const;
  bool restoreMetaFilePictContents(KvClipBlob& blob) const;

  // The running CRC extended by the format id (4 bytes, little-endian) and, with the hash flag
  // set, the data (at most its first 80 bytes when short).
  std::uint32_t updateHash(std::uint32_t running, bool short_hash) const;

  // One record of the binary blob; both advance the cursor.
  void saveChunkIntoBinaryBlob(BlobByteWriter& writer) const;
  void loadChunkFromBinaryBlob(KvClipBlob& blob, BlobByteReader& reader);

  // The blob report's line and the interrogator's notes for this chunk.
  std::string describe(const KvClipBlob& blob) const;
  std::string getNotes(const KvClipBlob& blob) const;

 private:
  std::uint32_t format_id_ = 0;
  bool external_ = false;
  std::string data_;  // binary bytes; empty when external
  bool save_flag_ = true;   // false: a format rule rejected the chunk
  bool hash_flag_ = true;   // false: stored but left out of the hash
  std::int32_t position_ = -1;  // list index at capture time; -1 when not captured
  std::string error_text_;      // why the data could not be read; empty when it was
  std::uint32_t retrieval_time_ms_ = 0;
};

// Whether CF_TEXT and CF_UNICODETEXT data hold the same characters, compared byte to low byte;
// a terminating NUL of the text that the Unicode data lacks is ignored.
bool CompareCfTextCfUnicodeSameCharp(const std::string& text, const std::string& unicode);

}  // namespace capture
