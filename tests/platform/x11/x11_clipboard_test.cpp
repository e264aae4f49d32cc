// The X11 clipboard against xclip on the suite's own Xvfb: formats another client copies are
// read into clip blobs, each target fetched once per reading, and a blob put back is served
// byte for byte, INCR included. An owner that dies half-way or serves nothing gives no content.
#include "x11_test_display.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "capture/clip_blob.h"
#include "platform/classlib/image_decoders.h"
#include "platform/classlib/packed_dib.h"
#include "platform/classlib/message_loop.h"
#include "platform/desktop/clipboard_formats.h"
#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_clipboard_formats.h"
#include "platform/sim/clipboard_format_registry_sim.h"
#include "clipboard_watcher.h"
#include "selection_owner.h"
#include "xclip_runner.h"

// Xlib's macros after GoogleTest's headers.
#include "mainwindow/paste_target_window.h"

namespace {

using testing_support::RunXclip;
using Bytes = std::vector<std::uint8_t>;

// A 3 x 2 picture as a PNG file, made through our own encoder from a DIB.
Bytes SmallPngFile() {
  Bytes dib(40 + 3 * 2 * 4, 0);
  dib[0] = 40;
  dib[4] = 3;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 32;
  for (std::size_t i = 40; i < dib.size(); ++i) dib[i] = static_cast<std::uint8_t>(i * 7);
  for (std::size_t i = 43; i < dib.size(); i += 4) dib[i] = 255;  // opaque
  return *x11::PngFromDib(dib);
}

class X11ClipboardTest : public testing_support::X11TestDisplay {
 protected:
  void SetUp() override {
    X11TestDisplay::SetUp();
    if (IsSkipped()) return;
    if (!testing_support::FindXclip()) GTEST_SKIP() << "xclip is not installed (tools/setup.sh)";
    clipboard = std::make_unique<x11::X11Clipboard>(display_name(), registry, loop);
    blob = std::make_unique<capture::KvClipBlob>(registry, *clipboard);
  }

  // xclip copies the bytes as one target and keeps serving them.
  // xclip's server takes the selection after its first process ended: wait for the new owner.
  void CopyWithXclip(const std::string& target, const std::string& bytes) {
    const Atom selection = XInternAtom(display(), "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(display(), selection);
    const auto result = RunXclip(display_name(), {"-selection", "clipboard", "-t", target, "-i"},
                                 bytes, [] {});
    ASSERT_EQ(result.exit_code, 0);
    // Up to 10 s: a loaded machine may start xclip's server late.
    for (int i = 0; i < 1000 && XGetSelectionOwner(display(), selection) == before; ++i) {
      usleep(10000);
    }
    ASSERT_NE(XGetSelectionOwner(display(), selection), before);
  }

  std::string PasteWithXclip(const std::string& target) {
    const auto result = RunXclip(display_name(), {"-selection", "clipboard", "-t", target, "-o"},
                                 "", [this] { clipboard->ProcessEvents(); });
    EXPECT_EQ(result.exit_code, 0) << target;
    return result.output;
  }

  const capture::KvClipFormatChunk* Chunk(std::uint32_t format) { return blob->findChunk(format); }

  classlib::MessageLoop loop;
  sim::ClipboardFormatRegistrySim registry;
  std::unique_ptr<x11::X11Clipboard> clipboard;
  std::unique_ptr<capture::KvClipBlob> blob;
};

TEST_F(X11ClipboardTest, TextCopiedByXclipBecomesTextAndUnicodeChunks) {
  CopyWithXclip("UTF8_STRING", "h\xC3\xA9llo \xE2\x82\xAC \xE4\xB8\xAD");
  EXPECT_TRUE(blob->storeClipboardContents(false)) << blob->getLastError();
  ASSERT_NE(Chunk(desktop::kCfText), nullptr);
  // The code page lacks the ideograph: CF_TEXT carries it as an escape.
  EXPECT_EQ(Chunk(desktop::kCfText)->getData(), std::string("h\xE9llo \x80 \x81" "0FFX\0", 14));
  ASSERT_NE(Chunk(desktop::kCfUnicodeText), nullptr);
  EXPECT_EQ(Chunk(desktop::kCfUnicodeText)->getData(),
            std::string("h\0\xE9\0l\0l\0o\0 \0\xAC\x20 \0\x2D\x4E\0\0", 20));
}

TEST_F(X11ClipboardTest, FiveMegabytesOfTextArriveThroughIncr) {
  std::string big(5 * 1000 * 1000, 'x');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  CopyWithXclip("UTF8_STRING", big);
  EXPECT_TRUE(blob->storeClipboardContents(false)) << blob->getLastError();
  ASSERT_NE(Chunk(desktop::kCfText), nullptr);
  EXPECT_EQ(Chunk(desktop::kCfText)->getData(), big + '\0');
}

TEST_F(X11ClipboardTest, BothTextFormatsComeFromOneFetchOfTheTarget) {
  const std::string big(5 * 1024 * 1024, 'q');
  testing_support::SelectionOwner owner(display_name(), big);
  EXPECT_TRUE(blob->storeClipboardContents(false)) << blob->getLastError();
  ASSERT_NE(Chunk(desktop::kCfText), nullptr);
  EXPECT_EQ(Chunk(desktop::kCfText)->getLength(), static_cast<std::int32_t>(big.size() + 1));
  ASSERT_NE(Chunk(desktop::kCfUnicodeText), nullptr);
  EXPECT_EQ(Chunk(desktop::kCfUnicodeText)->getLength(),
            static_cast<std::int32_t>(2 * big.size() + 2));
  EXPECT_EQ(owner.TextRequests(), 1);
  // A new reading asks again.
  blob->storeClipboardContents(false);
  EXPECT_EQ(owner.TextRequests(), 2);
}

TEST_F(X11ClipboardTest, AnOwnerThatDiesOrServesNothingGivesNoContent) {
  const struct {
    const char* name;
    std::string text;
    std::size_t die_after_bytes;
  } cases[] = {
      {"killed half-way through INCR", std::string(5 * 1024 * 1024, 'k'), 786120},
      {"serves no bytes", "", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    testing_support::SelectionOwner owner(display_name(), row.text, row.die_after_bytes);
    blob->storeClipboardContents(false);
    EXPECT_FALSE(blob->hasCapturedContent());
    EXPECT_EQ(owner.Died(), row.die_after_bytes != 0);
    EXPECT_EQ(owner.TextRequests(), 1);
    for (const std::uint32_t format : {desktop::kCfText, desktop::kCfUnicodeText}) {
      const capture::KvClipFormatChunk* chunk = Chunk(format);
      ASSERT_NE(chunk, nullptr);
      EXPECT_LE(chunk->getLength(), 2) << "nothing of the cut transfer is kept";
    }
  }
}

// The program holds the clipboard through this client or, by the views' own test, through
// another connection of its own; never while another client owns it.
TEST_F(X11ClipboardTest, HeldByThisProgramOnlyForItsOwnOwnership) {
  bool views_own = false;
  clipboard->SetViewsOwnSelectionTest([&] { return views_own; });
  blob->appendChunk(capture::KvClipFormatChunk(desktop::kCfText, "ours\0", 5, ""));
  ASSERT_TRUE(blob->restoreClipboardContents(nullptr, "", -1));
  EXPECT_TRUE(clipboard->HeldByThisProgram());
  {
    testing_support::SelectionOwner other(display_name(), "theirs");
    EXPECT_FALSE(clipboard->HeldByThisProgram());
    views_own = true;
    EXPECT_TRUE(clipboard->HeldByThisProgram());
  }
}

TEST_F(X11ClipboardTest, APngBecomesADib) {
  const Bytes png = SmallPngFile();
  CopyWithXclip("image/png", std::string(png.begin(), png.end()));
  EXPECT_TRUE(blob->storeClipboardContents(false)) << blob->getLastError();
  const capture::KvClipFormatChunk* dib = Chunk(desktop::kCfDib);
  ASSERT_NE(dib, nullptr);
  const Bytes dib_bytes(dib->getData().begin(), dib->getData().end());
  const auto from_dib = classlib::DecodeBmp(*classlib::BmpFileFromDib(dib_bytes));
  const auto from_png = classlib::DecodePng(png);
  ASSERT_TRUE(from_dib && from_png);
  ASSERT_EQ(from_dib->Width(), 3);
  ASSERT_EQ(from_dib->Height(), 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(from_dib->At(x, y), from_png->At(x, y));
  }
}

TEST_F(X11ClipboardTest, AFileListBecomesADropList) {
  CopyWithXclip("text/uri-list", "file:///tmp/a%20b.txt\r\nfile:///tmp/c\xC3\xA9\r\n");
  EXPECT_TRUE(blob->storeClipboardContents(false)) << blob->getLastError();
  const capture::KvClipFormatChunk* drop = Chunk(desktop::kCfHdrop);
  ASSERT_NE(drop, nullptr);
  const std::string expected_names =
      std::string("/\0t\0m\0p\0/\0a\0 \0b\0.\0t\0x\0t\0\0\0/\0t\0m\0p\0/\0c\0\xE9\0\0\0\0\0", 44);
  EXPECT_EQ(drop->getData().substr(20), expected_names);
  // Its paths, one a line, are its text.
  ASSERT_NE(Chunk(desktop::kCfText), nullptr);
  EXPECT_EQ(Chunk(desktop::kCfText)->getData(), std::string("/tmp/a b.txt\n/tmp/c\xE9\0", 21));
}

// Password managers mark their copies with KDE's hint: the capture drops such a copy while it
// obeys the viewers' ignore mark, and keeps the mark as that format otherwise, served back
// under the hint's own name.
TEST_F(X11ClipboardTest, APasswordManagersHintIsTheViewersIgnoreMark) {
  CopyWithXclip(x11::kPasswordManagerHintTarget, "secret");
  blob->storeClipboardContents(false);
  EXPECT_TRUE(blob->getDropAll());
  EXPECT_EQ(blob->countChunksToSave(), 0);

  blob->setObeySecurityIgnore(false);
  blob->storeClipboardContents(false);
  EXPECT_FALSE(blob->getDropAll());
  const capture::KvClipFormatChunk* mark = Chunk(blob->getViewerIgnoreFormatId());
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->getData(), "secret");
  ASSERT_TRUE(blob->restoreClipboardContents(nullptr, "", -1)) << blob->getLastError();
  EXPECT_NE(PasteWithXclip("TARGETS").find(x11::kPasswordManagerHintTarget), std::string::npos);
  EXPECT_EQ(PasteWithXclip(x11::kPasswordManagerHintTarget), "secret");
}

TEST_F(X11ClipboardTest, ARestoredBlobIsServedByteForByteForEveryTarget) {
  const std::uint32_t custom = registry.RegisterFormat("application/x-qvn-test");
  std::string big(3 * 1000 * 1000, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 7);
  const Bytes png = SmallPngFile();
  const Bytes dib = *x11::DibFromPng(png);
  blob->appendChunk(capture::KvClipFormatChunk(desktop::kCfText, "caf\xE9\0", 5, ""));
  blob->appendChunk(capture::KvClipFormatChunk(custom, big.data(),
                                               static_cast<std::int32_t>(big.size()), ""));
  blob->appendChunk(capture::KvClipFormatChunk(desktop::kCfDib, dib.data(),
                                               static_cast<std::int32_t>(dib.size()), ""));
  ASSERT_TRUE(blob->restoreClipboardContents(nullptr, "", -1)) << blob->getLastError();
  EXPECT_TRUE(clipboard->OwnsSelection());

  const std::string targets = PasteWithXclip("TARGETS");
  for (const char* name : {"UTF8_STRING", "STRING", "application/x-qvn-test", "image/png",
                           "image/bmp", "QVN Placed Clipboard"}) {
    EXPECT_NE(targets.find(name), std::string::npos) << name << " in " << targets;
  }
  EXPECT_EQ(PasteWithXclip("UTF8_STRING"), "caf\xC3\xA9");
  EXPECT_EQ(PasteWithXclip("text/plain;charset=utf-8"), "caf\xC3\xA9");
  EXPECT_EQ(PasteWithXclip("STRING"), "caf\xE9");
  EXPECT_EQ(PasteWithXclip("application/x-qvn-test"), big);  // through INCR
  const Bytes bmp = *classlib::BmpFileFromDib(dib);
  EXPECT_EQ(PasteWithXclip("image/bmp"), std::string(bmp.begin(), bmp.end()));
  const Bytes served_png = *x11::PngFromDib(dib);
  EXPECT_EQ(PasteWithXclip("image/png"), std::string(served_png.begin(), served_png.end()));
  EXPECT_EQ(PasteWithXclip("QVN Placed Clipboard"), std::string("\x01\x00", 2));

  // Read back by ourselves, the clipboard holds the same chunks and the marker.
  capture::KvClipBlob again(registry, *clipboard);
  again.storeClipboardContents(false);
  EXPECT_TRUE(again.getDropAll());
}

// A paste waits until its target has asked nothing more for a while: every request counts,
// the list of targets and a refused one too, and each read of the data is a read, however
// often one reader reads.
TEST_F(X11ClipboardTest, EveryRequestOfAnotherProgramIsCountedAndEachReadOfTheData) {
  blob->appendChunk(capture::KvClipFormatChunk(desktop::kCfText, "twice\0", 6, ""));
  ASSERT_TRUE(blob->restoreClipboardContents(nullptr, "", -1)) << blob->getLastError();
  struct Step {
    const char* target;
    const char* served;  // null: refused
    std::uint64_t reads;
    std::uint64_t requests;
  } const steps[] = {
      {"TARGETS", nullptr, 0, 1},
      {"UTF8_STRING", "twice", 1, 2},
      {"UTF8_STRING", "twice", 2, 3},
      {"image/png", nullptr, 2, 4},
  };
  const std::uint64_t reads = clipboard->ReadsByOtherPrograms();
  const std::uint64_t requests = clipboard->RequestsByOtherPrograms();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.target);
    const auto pasted = RunXclip(display_name(), {"-selection", "clipboard", "-t", step.target, "-o"},
                                 "", [this] { clipboard->ProcessEvents(); });
    if (step.served != nullptr) {
      EXPECT_EQ(pasted.output, step.served);
    }
    EXPECT_EQ(clipboard->ReadsByOtherPrograms() - reads, step.reads);
    EXPECT_EQ(clipboard->RequestsByOtherPrograms() - requests, step.requests);
  }
}

// A paste waits for its target's program alone: a watcher beside it that reads every change at
// once is another client, and its requests count for the target's window not at all; the
// target's own read counts once, INCR included. A window of no client the server can name
// counts every program's.
TEST_F(X11ClipboardTest, ReadsAreCountedForTheProgramThatMadeTheWindowAlone) {
  const struct {
    const char* name;
    std::string text;
    std::size_t watcher_reads;  // an INCR transfer the watcher only asks for
  } rows[] = {{"a short text", "read late", 1}, {"five megabytes", std::string(5 << 20, 'w'), 0}};
  const auto pump_until = [&](const std::function<bool()>& done) {
    // Up to 20 s: a loaded machine may start the other clients late.
    for (int i = 0; i < 2000 && !done(); ++i) {
      clipboard->ProcessEvents();
      usleep(10000);
    }
    return done();
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    testing_support::PasteTargetWindow target(display_name());
    ASSERT_TRUE(target.Open());
    const desktop::WindowHandle window = target.Handle();
    testing_support::ClipboardWatcher watcher(display_name());
    const std::uint64_t reads = clipboard->ReadsByOtherPrograms();
    const std::uint64_t requests = clipboard->RequestsByOtherPrograms();
    const std::uint64_t target_reads = clipboard->ReadsByProgramOf(window);
    const std::uint64_t target_requests = clipboard->RequestsByProgramOf(window);
    blob->reset();
    const std::string terminated = row.text + '\0';
    blob->appendChunk(capture::KvClipFormatChunk(desktop::kCfText, terminated.data(),
                                                 static_cast<std::int32_t>(terminated.size()),
                                                 ""));
    ASSERT_TRUE(blob->restoreClipboardContents(nullptr, "", -1)) << blob->getLastError();

    ASSERT_TRUE(pump_until([&] {
      return clipboard->RequestsByOtherPrograms() > requests &&
             watcher.Read().size() == row.watcher_reads;
    })) << "the watcher did not read";
    EXPECT_EQ(clipboard->ReadsByOtherPrograms() - reads, row.watcher_reads);
    EXPECT_EQ(clipboard->ReadsByProgramOf(window), target_reads);
    EXPECT_EQ(clipboard->RequestsByProgramOf(window), target_requests);

    auto pasted = std::async(std::launch::async,
                             [&] { return target.ReadClipboard("UTF8_STRING", 20000); });
    ASSERT_TRUE(pump_until([&] {
      return pasted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }));
    const std::optional<std::string> text = pasted.get();
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(*text == row.text) << text->size() << " bytes read";
    EXPECT_EQ(clipboard->ReadsByProgramOf(window) - target_reads, 1u);
    EXPECT_GT(clipboard->RequestsByProgramOf(window), target_requests);
    EXPECT_EQ(clipboard->ReadsByOtherPrograms() - reads, row.watcher_reads + 1);
    EXPECT_EQ(clipboard->ReadsByProgramOf(desktop::kNoWindow), clipboard->ReadsByOtherPrograms());
    EXPECT_EQ(clipboard->RequestsByProgramOf(desktop::kNoWindow),
              clipboard->RequestsByOtherPrograms());
  }
}

TEST_F(X11ClipboardTest, AnotherOwnerEndsOursAndEveryChangeIsNotified) {
  int changes = 0;
  clipboard->SetChangeHandler([&](const desktop::ClipboardChange&) { ++changes; });
  blob->appendChunk(capture::KvClipFormatChunk(desktop::kCfText, "one\0", 4, ""));
  ASSERT_TRUE(blob->restoreClipboardContents(nullptr, "", -1));
  CopyWithXclip("UTF8_STRING", "two");
  // Up to 10 s for both notices: a loaded machine may deliver late.
  for (int i = 0; i < 1000 && (clipboard->OwnsSelection() || changes < 2); ++i) {
    clipboard->ProcessEvents();
    loop.ProcessMessages();
    usleep(10000);
  }
  EXPECT_FALSE(clipboard->OwnsSelection());
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(blob->storeClipboardContents(false));
  EXPECT_EQ(Chunk(desktop::kCfText)->getData(), std::string("two\0", 4));
}

// The clipboard empties with the program that held it: the word comes once the owner's
// connection closed, and not when another program takes the clipboard over.
TEST_F(X11ClipboardTest, AnOwnerThatEndsLeavesTheClipboardToNoOneAndSaysSo) {
  int gone = 0;
  clipboard->SetHolderGoneHandler([&] { ++gone; });
  const auto pump_until = [&](const std::function<bool()>& done, int give_up_ms) {
    for (int i = 0; i < give_up_ms / 10 && !done(); ++i) {
      clipboard->ProcessEvents();
      loop.ProcessMessages();
      usleep(10000);
    }
  };
  {
    testing_support::SelectionOwner owner(display_name(), "short-lived");
    CopyWithXclip("UTF8_STRING", "takes over");
    pump_until([] { return false; }, 500);
    EXPECT_EQ(gone, 0) << "a new owner is no lost clipboard";
  }
  {
    testing_support::SelectionOwner owner(display_name(), "short-lived");
  }
  pump_until([&] { return gone > 0; }, 10000);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(XGetSelectionOwner(display(), XInternAtom(display(), "CLIPBOARD", False)), None);
}

// A text with no Unicode form beside it (a clip typed or edited in the program) is served with
// the real characters its 8-bit form carries as escapes; STRING, being Latin-1, has '?'.
TEST_F(X11ClipboardTest, EscapedEightBitTextIsServedWithItsRealCharacters) {
  blob->appendChunk(capture::KvClipFormatChunk(desktop::kCfText, "\x81" "00T0a \x81" "0FFX!\0", 14, ""));
  ASSERT_TRUE(blob->restoreClipboardContents(nullptr, "", -1)) << blob->getLastError();
  EXPECT_EQ(PasteWithXclip("UTF8_STRING"), "\xD0\x94" "a \xE4\xB8\xAD!");
  EXPECT_EQ(PasteWithXclip("STRING"), "?a ?!");
}

// Text read from the clipboard into CF_TEXT and served from it again comes back unchanged.
TEST(X11ClipboardText, EightBitTextRoundTripsEveryUtf8Text) {
  const struct {
    const char* name;
    std::string utf8;
  } cases[] = {
      {"Latin-1 and the euro", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"Greek", "\xCE\xA9mega"},
      {"Cyrillic", "\xD0\x94\xD0\xB0"},
      {"CJK", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"emoji", "\xF0\x9F\x98\x80"},
      {"an invalid byte", "a\xFF" "b"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const Bytes ansi = x11::AnsiTextFromUtf8(row.utf8);
    EXPECT_EQ(ansi.back(), 0);
    EXPECT_EQ(std::count(ansi.begin(), ansi.end(), '?'), 0);
    EXPECT_EQ(x11::Utf8FromAnsiText(ansi), row.utf8);
  }
}

// The header's four offsets frame the fragment exactly, and reading it back gives the markup.
TEST(HtmlClipboardFormat, HeaderOffsetsFrameTheMarkup) {
  const std::string header_105 =
      "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000113\r\n"
      "StartFragment:0000000105\r\nEndFragment:0000000113\r\n";
  const Bytes format = x11::HtmlFormatFromHtml("<b>x</b>");
  EXPECT_EQ(std::string(format.begin(), format.end()), header_105 + "<b>x</b>");
  for (const std::string& html : {std::string(), std::string("<p>") + std::string(5000, 'a')}) {
    SCOPED_TRACE(html.size());
    const Bytes wrapped = x11::HtmlFormatFromHtml(html);
    EXPECT_EQ(wrapped.size(), 105 + html.size());
    EXPECT_EQ(x11::HtmlFromHtmlFormat(wrapped), html);
  }
}

}  // namespace
