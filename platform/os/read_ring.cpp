#include "read_ring.h"

#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "last_error.h"

namespace os {

// The three shared areas of a ring and the fields inside them, as the kernel placed them.
struct ReadRing::Mapping {
  void* sq_area = MAP_FAILED;
  std::size_t sq_bytes = 0;
  void* cq_area = MAP_FAILED;  // sq_area again when the kernel maps both as one
  std::size_t cq_bytes = 0;
  void* sqe_area = MAP_FAILED;
  std::size_t sqe_bytes = 0;

  unsigned* sq_tail = nullptr;
  unsigned sq_mask = 0;
  unsigned* sq_array = nullptr;
  io_uring_sqe* sqes = nullptr;
  unsigned* cq_head = nullptr;
  unsigned* cq_tail = nullptr;
  unsigned cq_mask = 0;
  io_uring_cqe* cqes = nullptr;

  ~Mapping() {
    if (sqe_area != MAP_FAILED) munmap(sqe_area, sqe_bytes);
    if (cq_area != MAP_FAILED && cq_area != sq_area) munmap(cq_area, cq_bytes);
    if (sq_area != MAP_FAILED) munmap(sq_area, sq_bytes);
  }
};

namespace {

template <typename T>
T* RingField(void* area, std::uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(area) + offset);
}

// Rounds in which the kernel took no entry, with none in flight, before the ring is given up.
constexpr int kMostRefusedRounds = 100;

int EnterRing(int ring_fd, unsigned to_submit, unsigned min_complete, unsigned flags) {
  return static_cast<int>(
      syscall(__NR_io_uring_enter, ring_fd, to_submit, min_complete, flags, nullptr, 0));
}

}  // namespace

std::unique_ptr<ReadRing> ReadRing::Open() {
  io_uring_params params;
  std::memset(&params, 0, sizeof(params));
  const long fd = syscall(__NR_io_uring_setup, kEntries, &params);
  if (fd < 0) {
    SetLastErrorCode(errno);
    return nullptr;
  }
  std::unique_ptr<ReadRing> ring(new ReadRing());
  ring->ring_fd_ = static_cast<int>(fd);
  ring->map_ = std::make_unique<Mapping>();
  Mapping& map = *ring->map_;
  map.sq_bytes = params.sq_off.array + params.sq_entries * sizeof(unsigned);
  map.cq_bytes = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  const bool one_area = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
  if (one_area) map.sq_bytes = map.cq_bytes = std::max(map.sq_bytes, map.cq_bytes);
  map.sq_area = mmap(nullptr, map.sq_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                     ring->ring_fd_, IORING_OFF_SQ_RING);
  if (map.sq_area == MAP_FAILED) {
    SetLastErrorCode(errno);
    return nullptr;
  }
  map.cq_area = one_area ? map.sq_area
                         : mmap(nullptr, map.cq_bytes, PROT_READ | PROT_WRITE,
                                MAP_SHARED | MAP_POPULATE, ring->ring_fd_, IORING_OFF_CQ_RING);
  map.sqe_bytes = params.sq_entries * sizeof(io_uring_sqe);
  map.sqe_area = mmap(nullptr, map.sqe_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                      ring->ring_fd_, IORING_OFF_SQES);
  if (map.cq_area == MAP_FAILED || map.sqe_area == MAP_FAILED) {
    SetLastErrorCode(errno);
    return nullptr;
  }
  map.sq_tail = RingField<unsigned>(map.sq_area, params.sq_off.tail);
  map.sq_mask = *RingField<unsigned>(map.sq_area, params.sq_off.ring_mask);
  map.sq_array = RingField<unsigned>(map.sq_area, params.sq_off.array);
  map.sqes = static_cast<io_uring_sqe*>(map.sqe_area);
  map.cq_head = RingField<unsigned>(map.cq_area, params.cq_off.head);
  map.cq_tail = RingField<unsigned>(map.cq_area, params.cq_off.tail);
  map.cq_mask = *RingField<unsigned>(map.cq_area, params.cq_off.ring_mask);
  map.cqes = RingField<io_uring_cqe>(map.cq_area, params.cq_off.cqes);
  return ring;
}

ReadRing::~ReadRing() {
  map_.reset();
  if (ring_fd_ >= 0) close(ring_fd_);
}

bool ReadRing::Read(int fd, std::span<PositionedRead> reads) {
  for (PositionedRead& read : reads) read.got = -1;
  if (broken_) return false;
  for (std::size_t first = 0; first < reads.size(); first += kEntries) {
    const std::span<PositionedRead> part =
        reads.subspan(first, std::min<std::size_t>(kEntries, reads.size() - first));
    Mapping& map = *map_;
    unsigned tail = *map.sq_tail;  // only this side moves the tail
    for (std::size_t i = 0; i < part.size(); ++i) {
      const unsigned slot = tail & map.sq_mask;
      io_uring_sqe& entry = map.sqes[slot];
      std::memset(&entry, 0, sizeof(entry));
      entry.opcode = IORING_OP_READ;
      entry.fd = fd;
      entry.off = static_cast<std::uint64_t>(part[i].offset);
      entry.addr = reinterpret_cast<std::uintptr_t>(part[i].buffer);
      entry.len = static_cast<std::uint32_t>(part[i].count);
      entry.user_data = i;
      map.sq_array[slot] = slot;
      ++tail;
    }
    __atomic_store_n(map.sq_tail, tail, __ATOMIC_RELEASE);
    if (!SubmitAndWait(part, static_cast<unsigned>(part.size()))) {
      broken_ = true;
      return false;
    }
  }
  return true;
}

bool ReadRing::SubmitAndWait(std::span<PositionedRead> reads, unsigned count) {
  Mapping& map = *map_;
  unsigned submitted = 0;
  unsigned completed = 0;
  const auto reap = [&] {
    unsigned head = *map.cq_head;  // only this side moves the head
    const unsigned cq_tail = __atomic_load_n(map.cq_tail, __ATOMIC_ACQUIRE);
    for (; head != cq_tail; ++head) {
      const io_uring_cqe& done = map.cqes[head & map.cq_mask];
      if (done.user_data < reads.size()) reads[done.user_data].got = done.res < 0 ? -1 : done.res;
      ++completed;
    }
    __atomic_store_n(map.cq_head, head, __ATOMIC_RELEASE);
  };
  // Submitting and waiting are separate calls: the kernel may take fewer entries than offered
  // (it stops at one it refuses), and a wait for completions never submitted would not end.
  // Reads from the page cache mostly complete while they are submitted.
  int refused_rounds = 0;
  bool failed = false;
  while (completed < count) {
    if (submitted < count) {
      const int entered = EnterRing(ring_fd_, count - submitted, 0, 0);
      if (entered > 0) {
        submitted += static_cast<unsigned>(entered);
      } else if (entered < 0 && errno != EINTR && errno != EAGAIN && errno != EBUSY) {
        SetLastErrorCode(errno);
        // Reads already taken still write into their buffers: they end before the ring does.
        count = submitted;
        failed = true;
      } else if (completed == submitted && ++refused_rounds > kMostRefusedRounds) {
        return false;  // nothing in flight and nothing taken: give up while that is safe
      }
    }
    reap();
    if (completed < submitted) {
      const int waited = EnterRing(ring_fd_, 0, submitted - completed, IORING_ENTER_GETEVENTS);
      if (waited < 0 && errno != EINTR) {
        SetLastErrorCode(errno);
        return false;
      }
      reap();
    }
  }
  return !failed;
}

}  // namespace os
