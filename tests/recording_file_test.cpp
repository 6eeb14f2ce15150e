// A recording's file on disk, stopped between its steps: the new file as it
// is before its first byte, and what happens once it has taken its place.
#include "platform/file/recording_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file/recorder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace pukonbo {
namespace {

namespace fs = std::filesystem;

// A fresh folder of its own for each test.
fs::path Folder(const std::string& name) {
  const fs::path folder = fs::path(::testing::TempDir()) / ("recording_file_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string Read(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void Put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The files in folder other than the one named.
std::vector<fs::path> Others(const fs::path& folder, const fs::path& name) {
  std::vector<fs::path> others;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename() != name) others.push_back(entry.path());
  }
  return others;
}

int Write(RecordingFile& file, const std::string& text) {
  std::size_t done = 0;
  return file.Write(text.data(), text.size(), done);
}

#ifndef _WIN32
unsigned ModeOf(const fs::path& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

// The new recording has the old one's mode (or a new file's) from the
// moment it exists, whatever the umask would take: nobody the old file kept
// out can open the new one before its first byte.
TEST(RecordingFile, TheNewFileHasItsModeBeforeItsFirstByte) {
  struct Case {
    unsigned umask, old, expected;  // old 0: no old file
  };
  const Case cases[] = {{022, 0600, 0600}, {022, 0640, 0640}, {022, 0664, 0664},
                        {022, 0, 0644},    {077, 0644, 0644}, {077, 0, 0600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << ", old " << c.old);
    const fs::path folder = Folder("mode");
    const fs::path path = folder / "game.rec";
    if (c.old != 0) {
      Put(path, "an older game\n");
      ASSERT_EQ(chmod(path.c_str(), c.old), 0);
    }
    const mode_t before = umask(c.umask);
    RecordingFile file;
    const int checked = file.Check(path.string());
    const int created = checked == 0 ? file.Create() : -1;
    umask(before);
    ASSERT_EQ(checked, 0);
    ASSERT_EQ(created, 0);
    const std::vector<fs::path> made = Others(folder, "game.rec");
    ASSERT_EQ(made.size(), 1u) << "one new file beside the old one";
    EXPECT_EQ(ModeOf(made[0]), c.expected) << "the new file before its first byte";
    ASSERT_EQ(Write(file, "seed 1\n"), 0);
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_EQ(ModeOf(path), c.expected);
    EXPECT_EQ(Read(path), "seed 1\n");
    EXPECT_TRUE(Others(folder, "game.rec").empty());
    EXPECT_EQ(file.Close(), 0);
  }
}
#else
DWORD AttributesOf(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

// Until it takes the old one's place the new file is hidden, so that one
// left behind (another program held it) does not show in the folder.
TEST(RecordingFile, TheNewFileIsHiddenUntilItTakesItsPlace) {
  const fs::path folder = Folder("hidden");
  const fs::path path = folder / "game.rec";
  Put(path, "an older game\n");
  RecordingFile file;
  ASSERT_EQ(file.Check(path.string()), 0);
  ASSERT_EQ(file.Create(), 0);
  const std::vector<fs::path> made = Others(folder, "game.rec");
  ASSERT_EQ(made.size(), 1u) << "one new file beside the old one";
  EXPECT_NE(AttributesOf(made[0]) & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_EQ(Write(file, "seed 1\n"), 0);
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(AttributesOf(path) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(Read(path), "seed 1\n");
  EXPECT_TRUE(Others(folder, "game.rec").empty());
  EXPECT_EQ(file.Close(), 0);
}

// Another program reads the old recording (pukonbo-replay, a virus
// scanner), so Windows refuses to replace it: the game still records, into
// that file in place, and leaves nothing beside it.
TEST(RecordingFile, AnOldFileHeldOpenIsWrittenInPlace) {
  const fs::path folder = Folder("held");
  const fs::path path = folder / "game.rec";
  Put(path, "an older game, longer than the new one\n");
  // As the C library opens a file to read it.
  const HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  {
    Recorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(path.string(), error)) << error;
    ASSERT_TRUE(recorder.Start(error)) << error;
    recorder.Seed(7);
    for (int i = 0; i < 3; ++i) recorder.Tick();
    EXPECT_TRUE(recorder.Close(error)) << error;
  }
  char text[512] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(reader, text, sizeof text - 1, &got, nullptr));
  CloseHandle(reader);
  const std::string recorded(text, got);
  EXPECT_EQ(recorded.rfind("# pukonbo ", 0), 0u) << recorded;
  EXPECT_NE(recorded.find("\nseed 7\ntick 3\n"), std::string::npos) << recorded;
  EXPECT_EQ(recorded.find("older"), std::string::npos) << recorded;
  EXPECT_TRUE(Others(folder, "game.rec").empty());
}
#endif

// Once in place the file is written and cut through what the game holds
// open, never by its name: the name may lead elsewhere by then.
TEST(RecordingFile, ItStaysTheFileTheGameMade) {
  const fs::path folder = Folder("kept");
  const fs::path path = folder / "game.rec";
  Put(path, "an older game\n");
  RecordingFile file;
  ASSERT_EQ(file.Check(path.string()), 0);
  ASSERT_EQ(file.Create(), 0);
  ASSERT_EQ(Write(file, "seed 1\n"), 0);
  ASSERT_EQ(file.Commit(), 0);
  fs::rename(path, folder / "moved.rec");
  Put(path, "someone else's\n");
  ASSERT_EQ(Write(file, "tick 5\n"), 0);
  EXPECT_EQ(Read(folder / "moved.rec"), "seed 1\ntick 5\n");
  file.CutTo(7);
  EXPECT_EQ(file.Close(), 0);
  EXPECT_EQ(Read(folder / "moved.rec"), "seed 1\n");
  EXPECT_EQ(Read(path), "someone else's\n");
}

}  // namespace
}  // namespace pukonbo
