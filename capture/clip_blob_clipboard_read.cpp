// Reading the clipboard into a clip blob: the guarded open and close, the early test and the
// per-format readers.
#include <exception>

#include "capture/clip_blob.h"
#include "platform/desktop/clipboard.h"
#include "platform/os/clock.h"

namespace capture {
namespace {

constexpr int kOpenAttempts = 5;
// The pauses run 100, 120, 140, 160 and 180 ms, so a clipboard that stays closed to us holds up
// the calling thread for at least 700 ms.
constexpr std::uint32_t kFirstOpenPauseMs = 100;
constexpr std::uint32_t kOpenPauseStepMs = 20;

}  // namespace

bool KvClipBlob::openClipboard() {
  // Opens are not counted: a nested call succeeds at once, and the first closeClipboard ends the
  // hold for all of them.
  if (clipboard_open_) return true;
  bool opened = false;
  for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
    opened = clipboard_ != nullptr && clipboard_->Open(desktop::kNoWindow);
    // The pause follows the last failed try too.
    if (!opened) os::SleepMs(kFirstOpenPauseMs + kOpenPauseStepMs * static_cast<std::uint32_t>(attempt));
  }
  if (!opened) {
    addErrorWithSystemText("Failed to open clipboard", false);
    return false;
  }
  clipboard_open_ = true;
  return true;
}

bool KvClipBlob::closeClipboard() {
  const bool closed = clipboard_ != nullptr && clipboard_->Close();
  if (!closed) addErrorWithSystemText("Failed to close clipboard", false);
  // Cleared even when the close failed, so that the next openClipboard makes a real attempt
  // instead of trusting a stale flag.
  clipboard_open_ = false;
  return closed;
}

bool KvClipBlob::isEarlyRejected(std::uint32_t format_id) {
  // The probe's position -1 keeps the image forms from judging each other before either is read.
  const KvClipFormatChunk probe(format_id);
  if (probe.isRedundantInBlob(*this)) return true;
  // The probe has no data, hence no size tests. Only an outright Reject refuses the format; with a
  // default of Reject and no rule governing it, CF_TEXT still comes back as Store and is read.
  return rule_set_.evaluateChunk(*this, probe, true) == kBlobRuleReject;
}

// Gives a chunk with data or nothing; storeClipboardContents turns nothing into a placeholder that
// takes its error text from last_error_. A format refused by the early test ends the same way and
// counts as a failure there.
std::optional<KvClipFormatChunk> KvClipBlob::readFormat(std::uint32_t format_id,
                                                        bool skip_early_test) {
  try {
    if (!skip_early_test && isEarlyRejected(format_id)) {
      addErrorWithSystemText("Rule based ignore of format " + describeFormat(format_id), false);
      return std::nullopt;
    }
    desktop::ClipboardData data = clipboard_->GetData(format_id, kMaxClipboardBytes);
    if (data.outcome == desktop::ClipboardData::Outcome::kUnavailable) {
      addErrorWithSystemText("Failed to get clipboard data for format " + describeFormat(format_id),
                             false);
      return std::nullopt;
    }
    const std::vector<std::uint8_t>& bytes = data.bytes;
    switch (format_id) {
      // With skip_bitmap_ on, this branch adds no message, so the placeholder can end up with an
      // empty error text.
      case desktop::kCfBitmap:
        // Bitmaps are device handles, never data; the other image forms carry the picture.
        if (!skip_bitmap_) addError("skipping CfBitmap format", false);
        return std::nullopt;
      case desktop::kCfMetafilePict:
        if (data.outcome != desktop::ClipboardData::Outcome::kOk ||
            bytes.size() < kMetaFilePictHeaderBytes) {
          addErrorWithSystemText("Failed to lock clipboard data for format " +
                                     describeFormat(format_id), false);
          return std::nullopt;
        }
        // Exactly 16 bytes is a header with no metafile bits behind it; 17 is the least that
        // passes.
        if (bytes.size() == kMetaFilePictHeaderBytes) {
          addErrorWithSystemText("GetMetaFileBitsEx size is zero.", false);
          return std::nullopt;
        }
        break;
      case desktop::kCfEnhMetafile:
        if (data.outcome != desktop::ClipboardData::Outcome::kOk || bytes.empty()) {
          addErrorWithSystemText("GetEnhMetaFileBits size is zero.", false);
          return std::nullopt;
        }
        break;
      default:
        // The limit of 2,000,000,000 lies below the signed 32-bit maximum of 2,147,483,647, so a
        // size that passes here survives the cast to a chunk length below.
        if (data.outcome == desktop::ClipboardData::Outcome::kTooLarge ||
            bytes.size() > kMaxClipboardBytes) {
          addError("Chunk size too large.", false);
          return std::nullopt;
        }
        if (bytes.empty()) {
          addErrorWithSystemText("Failed to get clipboard data size for format " +
                                     describeFormat(format_id), false);
          return std::nullopt;
        }
        break;
    }
    return KvClipFormatChunk(format_id, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                             std::string());
  } catch (const std::exception&) {
    // Caught per format, so one that throws, for instance for lack of memory, costs only itself
    // and the enumeration goes on.
    addError("Exception while trying to process clipboard memory chunk.", false);
    return std::nullopt;
  }
}

bool KvClipBlob::storeClipboardContents(bool skip_early_test) {
  const std::uint32_t start_ms = os::TickCountMs();
  bool result = true;
  int failures = 0;
  std::uint64_t total_bytes = 0;
  // Runs before the open, so a failed open leaves an empty blob with scan time 0, not the previous
  // capture.
  reset();
  if (!openClipboard()) {
    addErrorWithSystemText("Failed to open clipboard", false);
    return false;
  }
  bool stopped = false;
  try {
    for (const desktop::ClipboardFormat format_id : clipboard_->EnumFormats()) {
      // Without this a placeholder would also carry the messages of the formats read before it.
      clearLastError();
      const std::uint32_t format_start_ms = os::TickCountMs();
      std::optional<KvClipFormatChunk> chunk = readFormat(format_id, skip_early_test);
      if (!chunk) {
        // The placeholder keeps the format's place in the list, with no data and a length of 0
        // that adds nothing to the total.
        chunk = KvClipFormatChunk(format_id, nullptr, 0, getLastError());
        ++failures;
        result = false;
      }
      // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to
      // 0x00000010 gives 32 ms.
      chunk->setRetrievalTime(os::TickCountMs() - format_start_ms);
      chunk->setPosition(static_cast<std::int32_t>(getChunkCount()));
      total_bytes += static_cast<std::uint64_t>(chunk->getLength());
      appendChunk(std::move(*chunk));
      // Tested after the append, so the chunk that crosses the limit is kept: after 1.2 and 0.9
      // billion bytes both chunks stay and no third is read.
      if (total_bytes > kMaxClipboardBytes) {
        addError("Cumulative chunk size too large.", false);
        result = false;
        stopped = true;
        break;
      }
    }
  } catch (const std::exception&) {
    addErrorWithSystemText("Exception in storeClipboardContents.", false);
    result = false;
    stopped = true;
  }
  // Needs the finished list, as it searches the chunks for the private formats; after a stop it
  // judges those read so far.
  checkIgnoreFormats();
  // Each format's message lives on in its placeholder; a stop keeps its own message.
  if (!stopped) clearLastError();
  if (failures > 0) {
    addError("Failed to access " + std::to_string(failures) + " clipboard format chunks", false);
  }
  if (!closeClipboard()) {
    addErrorWithSystemText("Failed to close clipboard", false);
    result = false;
  }
  setScanTime(os::TickCountMs() - start_ms);
  return result;
}

}  // namespace capture
