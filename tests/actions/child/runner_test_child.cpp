// A child program for the process runner's tests; it links nothing of the program.
//   fds                 prints its open descriptors, one per line
//   print TEXT          writes TEXT as it is
//   split A B           writes A, waits, then writes B (two reads for the runner)
//   repeat N            writes N 'x' and a LF
//   echo                copies standard input to standard output
//   echo-after MS       reads all input, waits MS, then writes it back
//   ignore-term         ignores SIGTERM, prints "ready" and waits to be killed
//   env                 prints its environment, one entry per line
//   pwd                 prints its working folder
//   nice                prints its nice value
//   exit CODE           ends with CODE without reading its input
//   hex                 reads all input and writes its bytes in hex and a LF
//   lines N             writes N numbered lines ("line 0" ...), LF after each
//   grandchild          starts "sleep 60", writes its process id and a LF, waits to be stopped
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

extern char** environ;

namespace {

void WriteAll(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

std::string ReadAllInput() {
  std::string text;
  char buffer[65536];
  ssize_t got;
  while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

void PrintOpenDescriptors() {
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) return;
  std::string listing;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd == dirfd(folder)) continue;
    listing += std::to_string(fd) + "\n";
  }
  closedir(folder);
  WriteAll(listing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  if (mode == "fds") {
    PrintOpenDescriptors();
  } else if (mode == "print" && argc == 3) {
    WriteAll(argv[2]);
  } else if (mode == "split" && argc == 4) {
    WriteAll(argv[2]);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    WriteAll(argv[3]);
  } else if (mode == "repeat" && argc == 3) {
    WriteAll(std::string(std::strtoul(argv[2], nullptr, 10), 'x') + "\n");
  } else if (mode == "echo") {
    char buffer[65536];
    ssize_t got;
    while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
      WriteAll(std::string(buffer, static_cast<std::size_t>(got)));
    }
  } else if (mode == "echo-after" && argc == 3) {
    const std::string input = ReadAllInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    WriteAll(input);
  } else if (mode == "ignore-term") {
    signal(SIGTERM, SIG_IGN);
    // A runner left behind may close the pipe before "ready" is written; the child must
    // still be there to be found.
    signal(SIGPIPE, SIG_IGN);
    WriteAll("ready\n");
    for (;;) pause();
  } else if (mode == "env") {
    for (char** entry = environ; *entry != nullptr; ++entry) WriteAll(std::string(*entry) + "\n");
  } else if (mode == "pwd") {
    char folder[4096];
    if (getcwd(folder, sizeof folder) != nullptr) WriteAll(std::string(folder) + "\n");
  } else if (mode == "nice") {
    WriteAll(std::to_string(getpriority(PRIO_PROCESS, 0)) + "\n");
  } else if (mode == "exit" && argc == 3) {
    return std::atoi(argv[2]);
  } else if (mode == "hex") {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char byte : ReadAllInput()) {
      hex += kDigits[static_cast<unsigned char>(byte) >> 4];
      hex += kDigits[static_cast<unsigned char>(byte) & 0xF];
    }
    WriteAll(hex + "\n");
  } else if (mode == "lines" && argc == 3) {
    const unsigned long count = std::strtoul(argv[2], nullptr, 10);
    std::string text;
    for (unsigned long i = 0; i < count; ++i) {
      text += "line " + std::to_string(i) + "\n";
      if (text.size() >= 65536) {
        WriteAll(text);
        text.clear();
      }
    }
    WriteAll(text);
  } else if (mode == "grandchild") {
    const pid_t sleeper = fork();
    if (sleeper == 0) {
      execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (sleeper < 0) return 1;
    WriteAll(std::to_string(sleeper) + "\n");
    for (;;) pause();
  } else {
    return 2;
  }
  return 0;
}
