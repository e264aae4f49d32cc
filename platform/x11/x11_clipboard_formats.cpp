/*
 * Converts clipboard data between the byte forms X programs exchange and those of the Windows
 * formats, working on whole buffers in memory. Text passes through code points: DecodeUtf8 and
 * Utf8FromUtf16 read them, AppendUtf8 and AppendUtf16 write them, and both readers replace
 * malformed input with U+FFFD rather than fail. File lists become plain UTF-8 paths on the way,
 * and pictures a TBitmap, except that a BMP file only loses its file header. The picture functions
 * return nullopt for input they cannot use; the text, list and HTML functions return a result for
 * whatever they are given. The functions share no changing state, so they can be called in any
 * order.
 */
#include "x11_clipboard_formats.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/classlib/image_decoders.h"
#include "platform/classlib/packed_dib.h"
#include "platform/os/code_page.h"

namespace x11 {
namespace {

constexpr std::size_t kBmpFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::size_t kDropFilesHeaderBytes = 20;
constexpr char32_t kReplacement = 0xFFFD;

// Writes the low size bytes of value, lowest first: 40 with size 4 gives 28 00 00 00. The caller
// must have sized bytes already, since nothing here grows it, and size must not exceed 4.
void PutLe(Bytes& bytes, std::size_t offset, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads four bytes with no bounds check, so the caller must know that offset + 4 lies within
// bytes.
std::uint32_t GetLe(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// The code points of UTF-8 text, U+FFFD for each invalid byte.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one,
    // such as a stray continuation byte.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t point = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // The length check comes first so that a sequence cut off by the end of the text is never read
    // past it.
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      point = (point << 6) | (next & 0x3F);
    }
    // The smallest code point each length may encode, indexed by length. It rejects overlong
    // forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence needs, and so yields two
    // U+FFFD, one for each byte.
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (point < kMinimum[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))) {
      valid = false;
    }
    if (!valid) {
      points.push_back(kReplacement);
      // Advances one byte only, so a valid character right after a broken lead byte is still
      // found.
      ++i;
      continue;
    }
    points.push_back(point);
    i += static_cast<std::size_t>(length);
  }
  return points;
}

// Expects a code point up to 0x10FFFF that is no surrogate; the decoders here have replaced those
// before. U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& text, char32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | (point >> 6));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | (point >> 12));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (point >> 18));
    text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// Decodes UTF-16LE from offset up to a zero unit or the end of the bytes, and sets end just past
// that zero unit so that a caller can go on with the next string. Without a terminator, end lies
// beyond the last whole unit and may exceed the size. An odd last byte is ignored.
std::string Utf8FromUtf16(const Bytes& bytes, std::size_t offset, std::size_t& end) {
  std::string text;
  std::size_t i = offset;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t unit = bytes[i] | (bytes[i + 1] << 8);
    if (unit == 0) break;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The
        // extra step of i skips the low half.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // Only the high half is replaced; the unit after it is decoded on its own in the next
        // round, so no character is lost.
        unit = kReplacement;
      }
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      unit = kReplacement;
    }
    AppendUtf8(text, unit);
  }
  end = i + 2;
  return text;
}

void AppendUtf16(Bytes& bytes, char32_t point) {
  auto unit = [&](char32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  if (point >= 0x10000) {
    // Splits the 20 bits above 0x10000 into two tens: U+1F600 leaves 0xF600, giving D83D and DE00,
    // the reverse of the joining in Utf8FromUtf16.
    unit(0xD800 + ((point - 0x10000) >> 10));
    unit(0xDC00 + ((point - 0x10000) & 0x3FF));
  } else {
    unit(point);
  }
}

// Without a NUL, find returns npos and substr keeps the whole text.
std::string CutAtNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes escapes in a single pass, so "%2541" becomes "%41" and not "A". A percent sign without
// two hex digits after it stays as it is.
std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Works byte by byte on the UTF-8 path and leaves slashes alone, so "/a b" becomes "/a%20b". The
// percent sign is not among the kept characters and becomes "%25", which lets PercentDecoded
// restore the path exactly.
std::string PercentEncoded(std::string_view path) {
  std::string encoded;
  for (const char c : path) {
    // The unsigned value is needed twice: isalnum is undefined for negative values, and a
    // sign-extended byte would print as more than the two digits escape has room for.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr) {
      encoded += c;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      encoded += escape;
    }
  }
  return encoded;
}

// The paths of a DROPFILES block (wide or 8-bit names).
std::vector<std::string> PathsOfDropFiles(const Bytes& bytes) {
  std::vector<std::string> paths;
  // Covers both header reads below, the later of which takes bytes 16 to 19.
  if (bytes.size() < kDropFilesHeaderBytes) return paths;
  // The block itself says where its names begin; an offset beyond the end makes the loop below run
  // zero times.
  std::size_t offset = GetLe(bytes, 0);
  const bool wide = GetLe(bytes, 16) != 0;
  while (offset < bytes.size()) {
    std::string path;
    if (wide) {
      std::size_t end = offset;
      path = Utf8FromUtf16(bytes, offset, end);
      offset = end;
    } else {
      const auto* start = reinterpret_cast<const char*>(bytes.data()) + offset;
      path = CutAtNul(std::string_view(start, bytes.size() - offset));
      // Must come before the conversion, because the UTF-8 form can be longer than the bytes read
      // from the block.
      offset += path.size() + 1;
      path = os::Cp1252ToUtf8(path);
    }
    // An empty name is the extra NUL that closes the list.
    if (path.empty()) break;
    paths.push_back(path);
  }
  return paths;
}

// libpng's output callback: appends each chunk to the Bytes that PngFromDib registered as the I/O
// pointer.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Memory needs no flushing, but passing null instead would select libpng's default, which treats
// the I/O pointer as a FILE.
void PngFlush(png_structp) {}

}  // namespace

// Names are compared exactly, case included: "text/plain;charset=utf-8" is text while the spelling
// with "UTF-8" is skipped. A name found in no list is kOther.
TargetKind KindOfTarget(std::string_view target) {
  static constexpr std::array<std::string_view, 5> kText = {
      "UTF8_STRING", "text/plain;charset=utf-8", "STRING", "TEXT", "text/plain"};
  static constexpr std::array<std::string_view, 10> kSkipped = {
      "TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INSERT_SELECTION",
      "INSERT_PROPERTY", "COMPOUND_TEXT", "text/plain;charset=UTF-8", "CLIPBOARD_MANAGER"};
  for (const std::string_view name : kText) {
    if (target == name) return TargetKind::kText;
  }
  for (const std::string_view name : kSkipped) {
    if (target == name) return TargetKind::kSkipped;
  }
  if (target == "image/png" || target == "image/bmp") return TargetKind::kImage;
  if (target == "text/uri-list" || target == "x-special/gnome-copied-files") {
    return TargetKind::kFileList;
  }
  if (target == "text/html") return TargetKind::kHtml;
  if (target == "text/rtf") return TargetKind::kRichText;
  return TargetKind::kOther;
}

namespace {

struct SpelledTarget {
  std::string_view target;
  std::string_view format_name;
};
// One row serves both directions, so FormatNameOfTarget and TargetOfFormatName stay each other's
// inverse for the names listed here.
constexpr std::array<SpelledTarget, 1> kSpelledTargets = {{
    {kPasswordManagerHintTarget, desktop::kViewerIgnoreFormatName},
}};

}  // namespace

std::string FormatNameOfTarget(std::string_view target) {
  for (const SpelledTarget& spelled : kSpelledTargets) {
    if (spelled.target == target) return std::string(spelled.format_name);
  }
  return std::string(target);
}

std::string TargetOfFormatName(std::string_view format_name) {
  for (const SpelledTarget& spelled : kSpelledTargets) {
    if (spelled.format_name == format_name) return std::string(spelled.target);
  }
  return std::string(format_name);
}

Bytes AnsiTextFromUtf8(std::string_view utf8) {
  // Lossless, so the program's 8-bit text shows and finds what the code page lacks.
  const std::string text = os::Utf8ToCp1252Lossless(CutAtNul(utf8));
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Empty text still yields the two-byte terminator; "€" gives AC 20 00 00.
Bytes UnicodeTextFromUtf8(std::string_view utf8) {
  Bytes bytes;
  for (const char32_t point : DecodeUtf8(CutAtNul(utf8))) AppendUtf16(bytes, point);
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

std::string Utf8FromAnsiText(const Bytes& text) {
  const std::string_view bytes(reinterpret_cast<const char*>(text.data()), text.size());
  return os::Cp1252ToUtf8(CutAtNul(bytes));
}

std::string Utf8FromUnicodeText(const Bytes& text) {
  std::size_t end = 0;
  return Utf8FromUtf16(text, 0, end);
}

std::string Utf8FromLatin1(std::string_view latin1) {
  std::string utf8;
  // A Latin-1 byte is its own code point, so E9 becomes U+00E9, written C3 A9. The cast keeps
  // bytes from 0x80 up from turning into huge values where char is signed.
  for (const char c : CutAtNul(latin1)) AppendUtf8(utf8, static_cast<unsigned char>(c));
  return utf8;
}

// Unlike its neighbours this does not stop at a NUL. Invalid bytes arrive as U+FFFD and so also
// end up as '?'.
std::string Latin1FromUtf8(std::string_view utf8) {
  std::string latin1;
  for (const char32_t point : DecodeUtf8(utf8)) {
    latin1 += point <= 0xFF ? static_cast<char>(point) : '?';
  }
  return latin1;
}

std::optional<Bytes> DibFromBmpFile(const Bytes& bmp) {
  // Checks only the signature and that something follows the file header; the DIB header itself is
  // passed on unexamined.
  if (bmp.size() <= kBmpFileHeaderBytes || bmp[0] != 'B' || bmp[1] != 'M') return std::nullopt;
  return Bytes(bmp.begin() + kBmpFileHeaderBytes, bmp.end());
}

std::optional<Bytes> DibFromPng(const Bytes& png) {
  const std::optional<TBitmap> picture = classlib::DecodePng(png);
  if (!picture || picture->Empty()) return std::nullopt;
  const auto width = static_cast<std::uint32_t>(picture->Width());
  const auto height = static_cast<std::uint32_t>(picture->Height());
  // Zero-filled, so the header fields not set below stay 0, the compression field among them,
  // which means uncompressed. Rows of 32-bit pixels are multiples of four bytes already and need
  // no padding.
  Bytes dib(kInfoHeaderBytes + static_cast<std::size_t>(width) * height * 4, 0);
  PutLe(dib, 0, kInfoHeaderBytes, 4);
  PutLe(dib, 4, width, 4);
  PutLe(dib, 8, height, 4);  // positive: bottom row first
  PutLe(dib, 12, 1, 2);
  PutLe(dib, 14, 32, 2);
  PutLe(dib, 20, width * height * 4, 4);
  std::size_t at = kInfoHeaderBytes;
  for (std::int32_t y = picture->Height() - 1; y >= 0; --y) {
    for (std::int32_t x = 0; x < picture->Width(); ++x) {
      const TPixel& pixel = picture->At(x, y);
      dib[at++] = pixel.blue;
      dib[at++] = pixel.green;
      dib[at++] = pixel.red;
      dib[at++] = pixel.alpha;
    }
  }
  return dib;
}

std::optional<Bytes> PngFromDib(const Bytes& dib) {
  // Wrapping the DIB as a BMP file lets the BMP decoder deal with the DIB's own layout; from there
  // on only TBitmap pixels matter.
  const std::optional<Bytes> bmp = classlib::BmpFileFromDib(dib);
  if (!bmp) return std::nullopt;
  const std::optional<TBitmap> picture = classlib::DecodeBmp(*bmp);
  if (!picture || picture->Empty()) return std::nullopt;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  Bytes out;
  // This and out are constructed before setjmp, so an error's jump back there skips no destructor
  // and both are released by the normal return.
  std::vector<png_byte> row(static_cast<std::size_t>(picture->Width()) * 4);
  // With no error callback given, libpng reports a failure in the calls below by jumping back
  // here, where setjmp then returns nonzero. The null test comes first and covers a failed info
  // allocation.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return std::nullopt;
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->Width()),
               static_cast<png_uint_32>(picture->Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < picture->Height(); ++y) {
    for (std::int32_t x = 0; x < picture->Width(); ++x) {
      const TPixel& pixel = picture->At(x, y);
      std::memcpy(&row[static_cast<std::size_t>(x) * 4],
                  std::array<png_byte, 4>{pixel.red, pixel.green, pixel.blue, pixel.alpha}.data(), 4);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<std::string> PathsOfUriList(std::string_view uri_list) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start < uri_list.size()) {
    std::size_t end = uri_list.find('\n', start);
    if (end == std::string_view::npos) end = uri_list.size();
    std::string_view line = uri_list.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.remove_suffix(1);
    constexpr std::string_view kFileScheme = "file://";
    if (line.substr(0, kFileScheme.size()) != kFileScheme) continue;
    line.remove_prefix(kFileScheme.size());
    const std::size_t slash = line.find('/');  // past an authority such as "localhost"
    if (slash == std::string_view::npos) continue;
    paths.push_back(PercentDecoded(line.substr(slash)));
  }
  return paths;
}

Bytes DropFilesFromUriList(std::string_view uri_list) {
  Bytes bytes(kDropFilesHeaderBytes, 0);
  PutLe(bytes, 0, kDropFilesHeaderBytes, 4);
  PutLe(bytes, 16, 1, 4);  // wide names
  for (const std::string& path : PathsOfUriList(uri_list)) {
    for (const char32_t point : DecodeUtf8(path)) AppendUtf16(bytes, point);
    AppendUtf16(bytes, 0);
  }
  // Closes the list. With no paths this is all that follows the header, 22 bytes in total, which
  // PathsOfDropFiles reads back as an empty list.
  AppendUtf16(bytes, 0);
  return bytes;
}

std::string PathsTextFromUriList(std::string_view uri_list) {
  std::string text;
  for (const std::string& path : PathsOfUriList(uri_list)) {
    if (!text.empty()) text += '\n';
    text += path;
  }
  return text;
}

std::string UriListFromDropFiles(const Bytes& drop_files) {
  std::string list;
  for (const std::string& path : PathsOfDropFiles(drop_files)) {
    list += "file://" + PercentEncoded(path) + "\r\n";
  }
  return list;
}

std::string GnomeCopiedFilesFromDropFiles(const Bytes& drop_files) {
  std::string text = "copy";
  for (const std::string& path : PathsOfDropFiles(drop_files)) {
    // The line break goes before each address, so the text has none at its end.
    text += "\nfile://" + PercentEncoded(path);
  }
  return text;
}

Bytes HtmlFormatFromHtml(std::string_view html) {
  // Offsets are written with ten digits, so the header's length is known before they are.
  const auto header_with = [](std::size_t start, std::size_t end) {
    const auto ten_digits = [](std::size_t value) {
      std::string digits = std::to_string(value);
      return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
    };
    return "Version:0.9\r\nStartHTML:" + ten_digits(start) + "\r\nEndHTML:" + ten_digits(end) +
           "\r\nStartFragment:" + ten_digits(start) + "\r\nEndFragment:" + ten_digits(end) +
           "\r\n";
  };
  // Measured with dummy offsets: the fixed ten digits make it 105 bytes whatever the values, so a
  // page of 20 bytes is announced as 105 to 125.
  const std::size_t header = header_with(0, 0).size();
  std::string text = header_with(header, header + html.size());
  text.append(html);
  return Bytes(text.begin(), text.end());
}

std::string HtmlFromHtmlFormat(const Bytes& html_format) {
  const std::string text(html_format.begin(), html_format.end());
  auto offset_of = [&](const char* key) -> std::optional<std::size_t> {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return std::nullopt;
    std::size_t value = 0;
    std::size_t i = at + std::strlen(key);
    // Requiring a digit makes an offset such as "-1" count as absent.
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
      // Stops before the multiplication can overflow; a value already past the text is useless
      // anyway.
      if (value > text.size()) return std::nullopt;
      value = value * 10 + static_cast<std::size_t>(text[i] - '0');
    }
    return value;
  };
  const auto start = offset_of("StartHTML:");
  auto end = offset_of("EndHTML:");
  // Without a usable start the whole text is returned, header included if there is one; a bad end
  // only extends the page to the end of the text.
  if (!start || *start > text.size()) return CutAtNul(text);
  if (!end || *end > text.size() || *end < *start) end = text.size();
  return CutAtNul(std::string_view(text).substr(*start, *end - *start));
}

}  // namespace x11
