// LoadScript: a script read from a file, as --play reads it.
#include "platform/file/script_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "replay/text.h"
#include "tests/script_text.h"

namespace pukonbo {
namespace {

TEST(ScriptFile, ReadsAFileAndNamesItInItsError) {
  const std::string path = ::testing::TempDir() + "script_test.script";
  {
    std::ofstream file(path);
    file << "# a walk\ntick 3\njump 2\n";
  }
  Script script;
  std::string error;
  EXPECT_FALSE(LoadScript(path, script, error));
  EXPECT_EQ(error, Printable(path) + ": line 3: unknown command 'jump'");
  EXPECT_FALSE(ReadText("tick\n\nfly\n", script, error));
  EXPECT_EQ(error, "line 3: unknown command 'fly'");
  std::remove(path.c_str());
}

// A file that opens and cannot be read (a folder) is named with the reason.
TEST(ScriptFile, GivesTheReasonAFolderCannotBeRead) {
  Script script;
  std::string error;
  const std::string folder = ::testing::TempDir();
  EXPECT_FALSE(LoadScript(folder, script, error));
  EXPECT_EQ(error, "cannot read " + Printable(folder) + ": Is a directory");
}

}  // namespace
}  // namespace pukonbo
