// Fuzz steps for the clip blob reader and the rule text reader. Built with clang and
// -fsanitize=fuzzer, the entries in tests/fuzz call these; in the test binary the GoogleTest
// clip_blob_fuzz_test.cpp feeds them instead.
#include "clip_blob_fuzz.h"

#include <string>
#include <vector>

#include "capture/blob_byte_cursor.h"
#include "capture/clip_blob.h"
#include "capture/clip_blob_error.h"
#include "platform/classlib/exception.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/sim/clipboard_format_registry_sim.h"

namespace capture::testing {
using desktop::kCfText;
using desktop::kCfUnicodeText;

namespace {

// Formats the inputs may name, so names and image, rich-text and HTML tests take both paths.
void RegisterKnownFormats(sim::ClipboardFormatRegistrySim& registry) {
  for (const char* name : {"HTML Format", "Rich Text Format", "PNG", "image/png", "Custom"}) {
    registry.RegisterFormat(name);
  }
}

// The texts and queries run over whatever was read; an external chunk holds no data.
bool QueriesRun(const KvClipBlob& blob) {
  for (std::size_t i = 0; i < blob.getChunkCount(); ++i) {
    const KvClipFormatChunk& chunk = blob.getChunkAt(i);
    if (chunk.isExternal() && chunk.getLength() != 0) return false;
    chunk.describe(blob);
    chunk.getNotes(blob);
  }
  blob.getSummary();
  blob.getReport(true);
  blob.getHtmlSourceUrl();
  blob.hasRichText();
  blob.hasImage();
  blob.isOnlyExternalText();
  blob.getUnicodeText();
  return true;
}

}  // namespace

bool FuzzClipBlobReaderOnce(const std::uint8_t* data, std::size_t size) {
  sim::ClipboardFormatRegistrySim registry;
  RegisterKnownFormats(registry);
  KvClipBlob blob(registry);
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    if (!blob.loadInternalClipboardDataFromBinaryBlob(bytes)) {
      return blob.getLastError() == kOldVersionErrorText && QueriesRun(blob);
    }
  } catch (const ClipBlobError& error) {
    return error.what() == std::string(kSentinelErrorText) &&
           blob.getLastError() == kSentinelErrorText && QueriesRun(blob);
  } catch (const classlib::Exception& error) {
    return error.Message() == kLoadDiscrepancyMessage && QueriesRun(blob);
  }
  // What was read never exceeds what was given.
  std::size_t data_bytes = 0;
  for (std::size_t i = 0; i < blob.getChunkCount(); ++i) {
    data_bytes += blob.getChunkAt(i).getData().size();
  }
  if (data_bytes > size || !QueriesRun(blob)) return false;

  const std::vector<std::uint8_t> written = blob.saveInternalClipboardDataAsBinaryBlob();
  if (written.size() != blob.calcSaveInternalClipboardDataAsBlobSizeInBytes()) return false;
  KvClipBlob again(registry);
  if (!again.loadInternalClipboardDataFromBinaryBlob(written)) return false;
  return again.saveInternalClipboardDataAsBinaryBlob() == written;
}

bool FuzzRuleTextReaderOnce(const std::uint8_t* data, std::size_t size) {
  sim::ClipboardFormatRegistrySim registry;
  RegisterKnownFormats(registry);
  KvClipBlob blob(registry);
  for (std::uint32_t id = desktop::kFirstRegisteredFormat; id < 0xC004; ++id) {
    blob.getFormatName(id);  // a capture met these; "PNG" stays unknown to the table
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  BlobRuleSet& rules = blob.getRuleSet();
  const std::size_t count = rules.loadFromString(blob, text);
  if (count != rules.getRuleCount()) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const BlobRule& rule = rules.getRule(i);
    if (rule.getFormatIds().size() != rule.getFormatNames().size()) return false;
    const std::string apps = rule.getAppsString();
    for (const char c : apps) {
      if (c >= 'A' && c <= 'Z') return false;  // applications are kept lowered
    }
  }
  blob.setCurrentAppName("Notepad.exe");
  for (const std::uint32_t id : {kCfText, kCfUnicodeText, 0xC000u, 0xC003u}) {
    for (const std::size_t length : {0u, 99u, 100u}) {
      const std::string bytes(length, 'x');
      const KvClipFormatChunk chunk(id, bytes.data(), static_cast<std::int32_t>(length), "");
      rules.evaluateChunk(blob, chunk, false);
      rules.evaluateChunk(blob, chunk, true);
    }
  }
  // Without quotes, and without a value that ends in a bar (it would merge with the closing
  // bars), the text form is exact: what was written reads back to the same rules.
  const std::string written = rules.saveToString();
  if (text.find('"') != std::string::npos || written.find("||||") != std::string::npos) {
    return true;
  }
  BlobRuleSet reread;
  if (reread.loadFromString(blob, written) != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!(reread.getRule(i) == rules.getRule(i))) return false;
  }
  return reread.saveToString() == written;
}

}  // namespace capture::testing
