// qvn_sampletool: the smallest external tool. It hands its result back on standard output as
// two CR LF lines and exits with 0; its command line and standard input are not read.
#include <csignal>
#include <cstdio>

namespace {

// The lines carry their Windows line ends, so they are the same bytes on every platform.
constexpr char kFirstLine[] = "1. HELLO THERE\r\n";
constexpr char kSecondLine[] = "2. BYT\r\n";

}  // namespace

int main() {
  // A reader that has gone away makes the write fail instead of ending the tool: a write error
  // is not reported and does not change the exit code.
  std::signal(SIGPIPE, SIG_IGN);
  std::fputs(kFirstLine, stdout);
  std::fflush(stdout);
  std::fputs(kSecondLine, stdout);
  std::fflush(stdout);
  return 0;
}
