/*
 * Keeps the formats of one clip as a list of chunks and works out which of them count.
 * Construction registers two private formats and fills the name table; chunks are then appended,
 * and the rules only clear flags on them, leaving removal to a separate step. Counting, erasing
 * and hashing put the question of keeping a chunk to the chunk itself, passing it this blob. The
 * source application has to be set before the rules run, because they are handed the rule set that
 * holds it. Error texts gather in one string until it is cleared.
 */
#include "capture/clip_blob.h"

#include <string>
#include <utility>
#include <vector>

#include "capture/clip_blob_error.h"
#include "capture/format_names.h"
#include "platform/desktop/clipboard_format_registry.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/os/code_page.h"
#include "util/kv_convert.h"
#include "util/kv_error_text.h"
#include "util/kv_text.h"

namespace capture {

KvClipBlob::KvClipBlob(desktop::ClipboardFormatRegistry& registry, desktop::Clipboard& clipboard)
    : KvClipBlob(registry) {
  clipboard_ = &clipboard;
}

KvClipBlob::KvClipBlob(desktop::ClipboardFormatRegistry& registry) : registry_(registry) {
  viewer_ignore_format_id_ = registry_.RegisterFormat(kViewerIgnoreFormatName);
  placed_format_id_ = registry_.RegisterFormat(kPlacedFormatName);
  // Only the standard names are entered up front; any other id joins the table when getFormatName
  // first meets it.
  for (const StandardFormatName& entry : StandardFormatNames()) {
    format_names_.emplace(entry.id, std::string(entry.name));
  }
  reset();
}

bool KvClipBlob::restoreExternalDataFile(std::string /*file_name*/) { return false; }

void KvClipBlob::reset() {
  chunks_.clear();
  last_error_.clear();
  clip_index_ = -1;
  scan_time_ms_ = 0;
  drop_all_ = false;
  cached_hash_ = 0;
}

std::int32_t KvClipBlob::findChunkIndex(std::uint32_t format_id) const {
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    if (chunks_[i].getFormatId() == format_id) return static_cast<std::int32_t>(i);
  }
  return -1;
}

bool KvClipBlob::replaceUnicodeText(std::string_view ansi_text) {
  const std::int32_t index = findChunkIndex(desktop::kCfUnicodeText);
  if (index < 0) return false;
  KvClipFormatChunk& old_chunk = chunks_[static_cast<std::size_t>(index)];
  const std::string unicode = os::Cp1252ToUtf16Le(ansi_text) + std::string(2, '\0');
  KvClipFormatChunk chunk(desktop::kCfUnicodeText, unicode.data(),
                          static_cast<std::int32_t>(unicode.size()), "");
  // A fresh chunk knows nothing of the old one's place, timing or flags, so these are copied
  // before the assignment below overwrites the old chunk.
  chunk.setPosition(old_chunk.getPosition());
  chunk.setRetrievalTime(old_chunk.getRetrievalTime());
  chunk.setSaveFlag(old_chunk.getSaveFlag());
  chunk.setHashFlag(old_chunk.getHashFlag());
  old_chunk = std::move(chunk);
  return true;
}

std::size_t KvClipBlob::dropRichTextCopies() {
  const std::size_t before = chunks_.size();
  std::erase_if(chunks_, [this](const KvClipFormatChunk& chunk) {
    return chunk.isRichTextFormat(*this) || chunk.isHtmlFormat(*this);
  });
  return before - chunks_.size();
}

// The pointer leads into chunks_, so it must not be kept across an erase, a reset or a replacement
// of the list.
const KvClipFormatChunk* KvClipBlob::findChunk(std::uint32_t format_id) const {
  const std::int32_t index = findChunkIndex(format_id);
  return index < 0 ? nullptr : &chunks_[static_cast<std::size_t>(index)];
}

std::string KvClipBlob::getFormatName(std::uint32_t format_id) const {
  if (const auto known = format_names_.find(format_id); known != format_names_.end()) {
    return known->second;
  }
  std::string name = registry_.RegisteredFormatName(format_id)
                         .value_or(std::string(kUnknownFormatName));
  // The name is cut before it is cached, so later calls, and searches by name, see the shortened
  // form.
  name.resize(std::min(name.size(), desktop::kMaxFormatNameLength));
  if (name.empty()) name = kUnknownFormatName;
  format_names_.emplace(format_id, name);
  return name;
}

std::string KvClipBlob::describeFormat(std::uint32_t format_id) const {
  // Appended piece by piece: GCC 12 misreads the inlined string sums as overlapping copies.
  std::string text(1, '"');
  text.append(getFormatName(format_id)).append("\" [").append(KV_ULongToHex4(format_id));
  return text.append("]");
}

// A format outside the standard table is found only after getFormatName has looked it up once, so
// -1 does not prove that the desktop lacks the name.
std::int32_t KvClipBlob::getFormatIdFromName(const std::string& name) const {
  for (const auto& [id, known_name] : format_names_) {
    if (known_name == name) return static_cast<std::int32_t>(id);
  }
  return -1;
}

std::string KvClipBlob::getKnownFormatNames() const {
  std::string names;
  for (const auto& [id, name] : format_names_) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::size_t KvClipBlob::countChunksToSave() const {
  if (drop_all_) return 0;
  std::size_t count = 0;
  for (const KvClipFormatChunk& chunk : chunks_) {
    if (chunk.shouldSaveChunk(*this)) ++count;
  }
  return count;
}

// Looks at the first chunk of that id and its save flag alone; the options that shouldSaveChunk
// may weigh are not asked here.
bool KvClipBlob::hasSavedFormat(std::uint32_t format_id) const {
  const KvClipFormatChunk* chunk = findChunk(format_id);
  return chunk != nullptr && chunk->getSaveFlag();
}

void KvClipBlob::eraseUnsavedChunks() {
  for (std::size_t i = 0; i < chunks_.size();) {
    if (chunks_[i].shouldSaveChunk(*this)) {
      ++i;
    } else {
      // The index stays put because the next chunk slides into the gap: with A, B, C and B erased
      // at 1, C is now at 1 and is judged next.
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void KvClipBlob::setCurrentAppName(const std::string& app_name) {
  rule_set_.setCurrentAppName(KV_ToLower(app_name));
}

void KvClipBlob::processAdvancedRules() {
  if (!apply_rules_) return;
  for (KvClipFormatChunk& chunk : chunks_) {
    // A chunk already flagged as not saved is passed over, so no rule can bring it back.
    if (!chunk.getSaveFlag()) continue;
    // The chunks hold their data by now, so size tests apply here, unlike in isEarlyRejected.
    const std::int8_t action = rule_set_.evaluateChunk(*this, chunk, false);
    if (action == kBlobRuleReject) chunk.setSaveFlag(false);
    if (action == kBlobRuleStoreNoHash) chunk.setHashFlag(false);
  }
}

// Works on save flags, so a private format whose flag a rule has cleared no longer drops the
// capture. The viewer format counts only while its option is on, the placed format regardless of
// it.
void KvClipBlob::checkIgnoreFormats() {
  drop_all_ = (obey_viewer_ignore_ && hasSavedFormat(viewer_ignore_format_id_)) ||
              hasSavedFormat(placed_format_id_);
}

std::uint32_t KvClipBlob::getHash() const {
  // Zero doubles as the mark for not computed, so a hash that really comes out as 0 is worked out
  // again on each call.
  return cached_hash_ != 0 ? cached_hash_ : computeHash();
}

std::uint32_t KvClipBlob::computeHash() const {
  std::uint32_t hash = 0;
  for (const KvClipFormatChunk& chunk : chunks_) {
    // Each kept chunk continues from the value so far, which makes the list order part of the
    // hash; with no kept chunk it stays 0.
    if (chunk.shouldSaveChunk(*this)) hash = chunk.updateHash(hash, short_hash_);
  }
  cached_hash_ = hash;
  return hash;
}

void KvClipBlob::addError(const std::string& text, bool throw_error) {
  if (!last_error_.empty()) last_error_ += " | ";
  last_error_ += text;
  // The exception carries the new text alone, while last_error_ holds the joined one: after "a",
  // adding "b" leaves "a | b" and throws "b".
  if (throw_error) throw ClipBlobError(text);
}

void KvClipBlob::addErrorWithSystemText(const std::string& text, bool throw_error) {
  const std::string system_text = KV_GetLastErrorText(text.c_str());
  addError(system_text.empty() ? text : system_text, throw_error);
}

}  // namespace capture
