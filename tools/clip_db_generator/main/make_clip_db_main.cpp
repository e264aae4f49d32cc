// qvn_make_clip_db: writes a generated clip database into a configuration folder's "Database"
// folder, for trying the program and its benchmarks on a realistic amount of clips.
// Usage: qvn_make_clip_db <configuration folder> [clips] [seed]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "clipstore/clip_store.h"
#include "platform/os/files.h"
#include "tools/clip_db_generator/clip_db_generator.h"
#include "tools/clip_db_generator/quiet_host.h"

// Exit status 2 means bad arguments; 1 means that opening, filling or closing the store failed,
// through an exception or through an error reported to the host.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: qvn_make_clip_db <configuration folder> [clips] [seed]\n");
    return 2;
  }
  std::string config = os::FromNativePath(argv[1]);
  // Paths below are made by plain joining, so without the slash "/tmp/x" would lead to
  // "/tmp/xDatabase".
  if (config.back() != '/') config += '/';
  clipgen::GeneratorOptions options;
  if (argc > 2) options.clips = std::atoi(argv[2]);
  if (argc > 3) options.seed = std::strtoull(argv[3], nullptr, 10);
  if (options.clips < 0) {
    std::fprintf(stderr, "qvn_make_clip_db: the clip count must not be negative\n");
    return 2;
  }
  try {
    os::CreateDirectories(config + "Database");
    clipgen::QuietHost host;
    clipstore::ClipStore store(host, config + "Database/Temp/");
    store.DatabaseInitialize(config);
    // The host notes a reported error instead of throwing, so one raised by DatabaseInitialize
    // shows only here; without this test, generation would go on in a store that has already
    // reported trouble.
    if (host.Failed()) return 1;
    const clipgen::GeneratedDatabase made =
        clipgen::GenerateClipDatabase(store, options, config + "Database/Files/generated");
    store.DatabaseShutdown();
    std::printf("%d clips (%d with HTML, %d with images), %d groups (%d virtual), %lld text bytes\n",
                made.clips, made.html_clips, made.image_clips, made.groups, made.virtual_groups,
                static_cast<long long>(made.text_bytes));
    // The failure flag stays set once raised, so this also covers errors reported while generating
    // and, because the shutdown comes first, while closing.
    return host.Failed() ? 1 : 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "qvn_make_clip_db: %s\n", error.what());
    return 1;
  }
}
