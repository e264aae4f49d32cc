// Which existing paths open in their application rather than run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/os/files.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// The execute permission decides, not the name or the content, and a path that is a folder or does
// not exist is never a document.
TEST(DocumentFileTest, OnlyExistingFilesWithoutExecutePermissionAreDocuments) {
  TempDir dir;
  const std::string document = dir / "notes.txt";
  const std::string program = dir / "tool.sh";
  // A file made by a stream gets no execute permission, so this one counts as a document without
  // any further step.
  std::ofstream(document) << "text";
  std::ofstream(program) << "#!/bin/sh\n";
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  struct Row {
    const char* name;
    std::string path;
    bool document;
  } rows[] = {
      {"a plain file", document, true},
      {"an executable file", program, false},
      {"a folder", dir.path().string(), false},
      {"a missing file", dir / "missing.txt", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(os::IsDocumentFile(row.path), row.document);
  }
}

}  // namespace
