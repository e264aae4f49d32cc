/*
 * Fills a clip store with made-up groups and clips drawn from a seeded generator. Groups come
 * first, because their new ids become the places where clips are filed; the clips follow in
 * batched transactions, each with a blob built from its text and sometimes markup or pixels. All
 * random choices come from one Random object in a fixed order, so adding, removing or moving a
 * draw changes the later data for the same seed. The returned counters describe what was written.
 */
#include "tools/clip_db_generator/clip_db_generator.h"

#include <cmath>
#include <fstream>
#include <random>
#include <vector>

#include "capture/clip_blob.h"
#include "clipstore/clip_store.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/os/files.h"
#include "platform/sim/clipboard_format_registry_sim.h"

namespace clipgen {

namespace {

constexpr std::int32_t kOrdinaryGroups = 40;
constexpr std::int32_t kVirtualGroups = 10;
constexpr double kMinTextBytes = 50;
constexpr double kMaxTextBytes = 200 * 1024;

// A generator whose numbers do not depend on the standard library's distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // In [0, 1).
  double Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  // Returns 0 to bound - 1 for a positive bound, since the product is truncated: 0.999 with a
  // bound of 40 gives 39.
  std::int32_t Below(std::int32_t bound) {
    return static_cast<std::int32_t>(Unit() * bound);
  }

 private:
  std::mt19937_64 engine_;
};

constexpr const char* kWords[] = {
    "clip", "board", "paste", "note", "the", "quick", "brown", "fox", "server", "error",
    "invoice", "meeting", "address", "phone", "https://example.org/page", "www.example.com",
    "function", "return", "value", "table", "index", "group", "select", "from", "where",
    "lorem", "ipsum", "dolor", "sit", "amet", "report", "draft", "final", "OTHER", "data",
};

// Text of exactly the length: words and spaces, a line break now and then.
std::string Text(Random& random, std::size_t length) {
  std::string text;
  // The loop can overshoot by one word and its separator, at most 25 bytes with the present list,
  // so the spare 32 avoid a reallocation.
  text.reserve(length + 32);
  while (text.size() < length) {
    text += kWords[random.Below(static_cast<std::int32_t>(std::size(kWords)))];
    text += random.Below(12) == 0 ? "\r\n" : " ";
  }
  // The cut can fall inside a word or between the two bytes of a line break.
  text.resize(length);
  return text;
}

// Skewed towards short texts: the logarithm of the size is uniform in u^4.
std::size_t TextLength(Random& random) {
  const double u = random.Unit();
  // The limits differ by a factor of 4096, so this is 50 * 4096^(u^4): u near 0 gives about 50
  // bytes, u = 0.5 gives 84, and only u close to 1 approaches 204800.
  return static_cast<std::size_t>(
      std::exp(std::log(kMinTextBytes) +
               (std::log(kMaxTextBytes) - std::log(kMinTextBytes)) * u * u * u * u));
}

void SetDates(dbc::TLEDRATable& table, classlib::TDateTime when) {
  for (const char* name : {"CreationDateTime", "ModificationDateTime", "ViewDateTime",
                           "MarkDateTime", "DueDateTime"}) {
    // Fields the table lacks are skipped, which lets groups and clips share this helper.
    if (table.FindField(name) != nullptr) table.FieldByName(name).SetAsDateTime(when);
  }
}

// Adds one group and returns its id, read back after Post so that later rows can name it as their
// parent. An empty filter makes an ordinary group, any other a virtual one.
std::int32_t AddGroup(dbc::TLEDRATable& groups, const std::string& title, std::int32_t parent,
                      const std::string& parent_title, const std::string& filter) {
  groups.Append();
  groups.FieldByName("Title").SetAsString(title);
  groups.FieldByName("ParentId").SetAsInteger(parent);
  groups.FieldByName("ParentGroup").SetAsString(parent_title);
  groups.FieldByName("ImageIndex").SetAsInteger(0);
  groups.FieldByName("Protected").SetAsBoolean(false);
  groups.FieldByName("IsVirtual").SetAsBoolean(!filter.empty());
  groups.FieldByName("VirtualFilterStringM").SetAsString(filter);
  groups.FieldByName("VirtualOrderString").SetAsString("Ordering,ModificationDateTime");
  groups.FieldByName("VirtualOrderLimit").SetAsInteger(0);
  groups.FieldByName("Ordering").SetAsFloat(1000);
  // Clips are dated less than 60 back from the same moment, so every generated group is older than
  // every generated clip.
  SetDates(groups, kGeneratedNow - 400);
  groups.Post();
  return groups.FieldByName("Index").AsInteger();
}

std::string BlobString(const std::vector<std::uint8_t>& bytes) {
  // Copies by range, so zero bytes inside the blob are kept.
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

GeneratedDatabase GenerateClipDatabase(clipstore::ClipStore& store, const GeneratorOptions& options,
                                       const std::string& image_folder) {
  Random random(options.seed);
  GeneratedDatabase result;
  dbc::TLEDRATable& groups = store.TableGroups;

  // The group tree: ordinary groups under "My Notes" and each other, one below the recycle bin,
  // and virtual groups under "Virtual Groups".
  std::vector<std::pair<std::int32_t, std::string>> targets = {
      {store.GroupIdClipboardNew, "New"}, {store.GroupIdClipboardOld, "Old"}};
  std::vector<std::pair<std::int32_t, std::string>> nestable = {{10, "My Notes"}};
  for (std::int32_t i = 1; i <= kOrdinaryGroups; ++i) {
    // One branch is a temporary, so the result is a copy that lives for the whole iteration and is
    // unaffected when nestable grows below. The last group goes under the recycle bin and makes no
    // random draw.
    const auto& parent = i == kOrdinaryGroups
                             ? std::pair<std::int32_t, std::string>{store.GroupIdRecycleBin,
                                                                    "Recycle Bin"}
                             : nestable[random.Below(static_cast<std::int32_t>(nestable.size()))];
    const std::string title = "Generated " + std::to_string(i);
    const std::int32_t id = AddGroup(groups, title, parent.first, parent.second, "");
    if (i == 1) result.first_group = id;
    if (i == kOrdinaryGroups) result.recycled_group = id;
    nestable.emplace_back(id, title);
    targets.emplace_back(id, title);
    ++result.groups;
  }
  static constexpr const char* kFilters[] = {
      "Title LIKE '%note%'", "DataSize>50000", "IsFavorite=true AND NOT (IsInRecyleBin)",
      "ClipFormatNum=1", "Lower(ClipText) LIKE '%invoice%'", "IsInClipboardNew",
      "ModificationDateTime>=DateTimeMinusSevenDays", "Formats LIKE '%HTML%'",
      "DataSize<100", "UserCheckbox=true"};
  // The loop indexes kFilters, so kVirtualGroups must not exceed its ten entries. These ids are
  // not added to targets, so no clip is filed under a virtual group.
  for (std::int32_t i = 0; i < kVirtualGroups; ++i) {
    AddGroup(groups, "Generated view " + std::to_string(i + 1), 9, "Virtual Groups",
             kFilters[i]);
    ++result.groups;
    ++result.virtual_groups;
  }

  // The markup format ids must come from the same registry that each blob is constructed with.
  sim::ClipboardFormatRegistrySim registry;
  const std::uint32_t html_format = registry.RegisterFormat("HTML Format");
  const std::uint32_t rtf_format = registry.RegisterFormat("Rich Text Format");
  if (!image_folder.empty()) os::CreateDirectories(image_folder);

  dbc::TLEDRATable& clips = store.TableClips;
  for (std::int32_t row = 1; row <= options.clips; ++row) {
    // With 100 rows per transaction, rows 1, 101 and 201 open one. A size of 1 needs its own test
    // because row % 1 is 0. The value is a divisor, so it must not be zero.
    if (row % options.rows_per_transaction == 1 || options.rows_per_transaction == 1) {
      store.LEDRADatabase.StartTransaction();
    }
    const std::string text = Text(random, TextLength(random));
    const double kind = random.Unit();
    // One draw decides both flags, so a clip is never HTML and image at once: about 5% are each,
    // and the rest carry text alone.
    const bool html = kind < 0.05;
    const bool image = kind >= 0.05 && kind < 0.10;
    const auto& target = targets[random.Below(static_cast<std::int32_t>(targets.size()))];
    const classlib::TDateTime when = kGeneratedNow - random.Unit() * 60;

    capture::KvClipBlob blob(registry);
    blob.appendChunk(capture::KvClipFormatChunk(desktop::kCfText, text.data(),
                                                static_cast<std::int32_t>(text.size()), ""));
    std::string formats = "TEXT";
    if (html) {
      const std::string markup = "<html><body><p>" + text + "</p></body></html>";
      const std::string rich = "{\\rtf1\\ansi " + text + "}";
      blob.appendChunk(capture::KvClipFormatChunk(html_format, markup.data(),
                                                  static_cast<std::int32_t>(markup.size()), ""));
      blob.appendChunk(capture::KvClipFormatChunk(rtf_format, rich.data(),
                                                  static_cast<std::int32_t>(rich.size()), ""));
      formats += ",HTML,RTF";
      ++result.html_clips;
    }
    std::string file_list;
    if (image) {
      // Between 1024 and 17407 random bytes, which make up both the chunk and the image file.
      std::string pixels(static_cast<std::size_t>(1024 + random.Below(16 * 1024)), '\0');
      for (char& byte : pixels) byte = static_cast<char>(random.Below(256));
      blob.appendChunk(capture::KvClipFormatChunk(desktop::kCfDib, pixels.data(),
                                                  static_cast<std::int32_t>(pixels.size()), ""));
      formats += ",DIB";
      file_list = image_folder + "/image_" + std::to_string(row) + ".bmp";
      if (!image_folder.empty()) {
        // The folder is in the program's path form, so it is converted before the standard stream
        // opens it.
        std::ofstream(os::ToNativePath(file_list), std::ios::binary) << pixels;
      }
      ++result.image_clips;
    }
    if (random.Below(50) == 0) formats += ",OTHER";
    // Must follow the last appendChunk, since the stored blob and both size fields are taken from
    // these bytes.
    const std::vector<std::uint8_t> bytes = blob.saveInternalClipboardDataAsBinaryBlob();

    clips.Append();
    // The generated text is plain ASCII, so cutting at 60 or 255 bytes cannot split a character.
    clips.FieldByName("Title").SetAsString(text.substr(0, std::min<std::size_t>(text.size(), 60)));
    clips.FieldByName("ClipText").SetAsString(text);
    clips.FieldByName("ExcerptText").SetAsString(text.substr(0, std::min<std::size_t>(text.size(), 255)));
    clips.FieldByName("ParentId").SetAsInteger(target.first);
    clips.FieldByName("ParentGroup").SetAsString(target.second);
    clips.FieldByName("Application").SetAsString(random.Below(2) == 0 ? "firefox" : "kate");
    clips.FieldByName("IsFavorite").SetAsBoolean(random.Below(40) == 0);
    clips.FieldByName("Protected").SetAsBoolean(random.Below(100) == 0);
    clips.FieldByName("UserCheckbox").SetAsBoolean(random.Below(10) == 0);
    clips.FieldByName("Ordering").SetAsFloat(row);
    clips.FieldByName("ClipFormatNum").SetAsInteger(image ? 1 : 0);
    clips.FieldByName("DataSize").SetAsInteger(static_cast<std::int32_t>(bytes.size()));
    clips.FieldByName("FileCount").SetAsInteger(image ? 1 : 0);
    if (image) clips.FieldByName("FileList").SetAsString(file_list + "|image");
    clips.FieldByName("HashText").SetAsInteger(static_cast<std::int32_t>(blob.computeHash()));
    clips.FieldByName("Formats").SetAsString(formats);
    clips.FieldByName("BlobSize").SetAsInteger(static_cast<std::int32_t>(bytes.size()));
    clips.FieldByName("ClipBlob").SetAsString(BlobString(bytes));
    SetDates(clips, when);
    clips.Post();
    // Counts the plain text once, without the copies inside the markup chunks.
    result.text_bytes += static_cast<std::int64_t>(text.size());
    ++result.clips;
    // The second condition closes a partly filled batch: 250 clips in batches of 100 commit after
    // rows 100, 200 and 250.
    if (row % options.rows_per_transaction == 0 || row == options.clips) {
      store.LEDRADatabase.Commit();
    }
  }
  return result;
}

}  // namespace clipgen
