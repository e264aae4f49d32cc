// Termination signals as bytes on a pipe: each caught signal waits to be taken, in order; the
// handlers that were there before come back when the object goes; only one object at a time.
#include "platform/os/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <stdexcept>

namespace {

bool Readable(int fd) {
  pollfd descriptor{fd, POLLIN, 0};
  return poll(&descriptor, 1, 0) == 1;
}

TEST(TerminationSignals, EachSignalWaitsOnThePipeUntilTaken) {
  os::TerminationSignals signals;
  EXPECT_FALSE(Readable(signals.ReadFd()));
  EXPECT_FALSE(signals.TakeSignal().has_value());
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) ASSERT_EQ(raise(signal_number), 0);
  EXPECT_TRUE(Readable(signals.ReadFd()));
  EXPECT_EQ(signals.TakeSignal(), SIGTERM);
  EXPECT_EQ(signals.TakeSignal(), SIGHUP);
  EXPECT_EQ(signals.TakeSignal(), SIGINT);
  EXPECT_FALSE(signals.TakeSignal().has_value());
}

TEST(TerminationSignals, TheEarlierHandlersComeBackAndOnlyOneObjectCatches) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  {
    os::TerminationSignals signals;
    EXPECT_THROW(os::TerminationSignals second, std::logic_error);
    // The refused second object left the first catching.
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(signals.TakeSignal(), SIGHUP);
  }
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGHUP, &before, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
