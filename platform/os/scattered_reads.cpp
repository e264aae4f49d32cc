#include "scattered_reads.h"

#include "descriptor_io.h"

namespace os {

ScatteredReader::ScatteredReader(Mode mode) {
  if (mode == Mode::kRingWhereOffered) ring_ = ReadRing::Open();
}

ScatteredReader::~ScatteredReader() = default;

void ScatteredReader::Read(int fd, std::span<PositionedRead> reads) {
  if (ring_ != nullptr && !ring_->Read(fd, reads)) ring_.reset();
  if (ring_ == nullptr) {
    for (PositionedRead& read : reads) read.got = -1;
  }
  // A failed or short answer of the ring (a signal, a page not yet read) is finished here.
  for (PositionedRead& read : reads) {
    if (read.got < 0) {
      read.got = ReadFullyAt(fd, read.buffer, read.count, read.offset);
    } else if (read.got > 0 && read.got < read.count) {
      const std::int64_t more = ReadFullyAt(fd, static_cast<char*>(read.buffer) + read.got,
                                            read.count - read.got, read.offset + read.got);
      read.got = more < 0 ? -1 : read.got + more;
    }
  }
}

}  // namespace os
