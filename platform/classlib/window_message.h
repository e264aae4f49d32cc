// A window message as the program's windows handle them: the message number and its two
// parameters, and the result the handler gives back. Numbers keep the values other programs
// send (a close request 98/99 from a helper program arrives as WM_CLOSE).
#pragma once

#include <cstdint>

namespace classlib {

inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_QUERYENDSESSION = 0x0011;
inline constexpr std::uint32_t WM_ENDSESSION = 0x0016;
inline constexpr std::uint32_t WM_USER = 0x0400;

struct TMessage {
  std::uint32_t Msg = 0;
  std::uint64_t WParam = 0;
  std::int64_t LParam = 0;
  std::int64_t Result = 0;
};

}  // namespace classlib
