// A recording's file on disk, stopped between its steps: the new file as it
// is before its first byte, and what happens once it has taken its place.
#include "platform/file/recording_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file/recorder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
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

#if defined(__linux__)
// A file's owner, group, mode and extended attributes in one line, to
// compare two files by.
std::string Describe(const fs::path& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0) return std::string("missing: ") + std::strerror(errno);
  std::ostringstream text;
  text << s.st_uid << ":" << s.st_gid << " " << std::oct << (s.st_mode & 07777) << std::hex;
  char names[4096];
  const ssize_t n = listxattr(path.c_str(), names, sizeof names);
  if (n < 0) return text.str() + " attributes unreadable: " + std::strerror(errno);
  std::vector<std::string> sorted;
  for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    sorted.emplace_back(names + at);
  }
  std::sort(sorted.begin(), sorted.end());
  for (const std::string& name : sorted) {
    unsigned char value[4096];
    const ssize_t got = getxattr(path.c_str(), name.c_str(), value, sizeof value);
    text << " " << name << "=";
    if (got < 0) text << "unreadable";
    for (ssize_t i = 0; i < got; ++i) text << static_cast<unsigned>(value[i]) / 16 << value[i] % 16;
  }
  return text.str();
}

// An access ACL as Linux keeps it in system.posix_acl_access: version 2,
// then per entry a 16-bit tag and permissions and a 32-bit id, little-endian.
// Its entries follow mode, with uid 1111 given read as well.
std::string Acl(unsigned mode) {
  std::string acl;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl += static_cast<char>(value >> (8 * i) & 0xff);
  };
  put(2, 4);
  const std::uint32_t none = 0xffffffff;
  const std::uint32_t entries[][3] = {{0x01, mode >> 6 & 7, none},
                                      {0x02, 4, 1111},
                                      {0x04, mode >> 3 & 7, none},
                                      {0x10, mode >> 3 & 7, none},
                                      {0x20, mode & 7, none}};
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  return acl;
}

// Recording over a file, as another user: the new file carries the old
// one's owner, group, ACL and attributes from before its first byte, or,
// where it cannot have them or take the old one's place, the old file is
// written in place. Never a failure after the start, where writing in place
// would do.
TEST(RecordingFile, TheRecordingKeepsItsOwnerGroupAndAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as other users and giving files away needs root";
  const fs::path folder = Folder("owner");
  {
    const fs::path probe = folder / "probe";
    Put(probe, "");
    const std::string acl = Acl(0640);
    if (setxattr(probe.c_str(), "user.pukonbo", "x", 1, 0) != 0 ||
        setxattr(probe.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
      GTEST_SKIP() << "the file system of " << folder
                   << " keeps no user attributes or ACLs: " << std::strerror(errno);
    }
  }
  struct Case {
    const char* what;
    unsigned folder_mode;
    uid_t owner;
    gid_t group;
    unsigned mode;
    uid_t runner;
    gid_t runner_group;
    gid_t also;  // a further group of the runner's, 0 for none
    bool replaced;
  };
  const Case cases[] = {
      {"root over nobody:games 0640", 0755, 65534, 60, 0640, 0, 0, 0, true},
      {"the owner, another group of theirs", 0777, 4321, 60, 0660, 4321, 4321, 60, true},
      {"another member of the group", 0777, 1234, 60, 0660, 4321, 4321, 60, false},
      {"someone else's file in a sticky folder", 01777, 1234, 1234, 0666, 4321, 4321, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    const fs::path path = folder / "game.rec";
    Put(path, "an older game\n");
    const std::string acl = Acl(c.mode);
    ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    ASSERT_EQ(setxattr(path.c_str(), "user.pukonbo.note", "kept", 4, 0), 0);
    ASSERT_EQ(setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    const std::string old = Describe(path);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    // The runner's steps, in a child of its own; what went wrong comes back
    // in words through the pipe.
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_ends[0]);
      std::string report;
      const gid_t groups[] = {c.also};
      if (setgroups(c.also != 0 ? 1 : 0, groups) != 0 ||
          setresgid(c.runner_group, c.runner_group, c.runner_group) != 0 ||
          setresuid(c.runner, c.runner, c.runner) != 0) {
        report = std::string("cannot act as the runner: ") + std::strerror(errno);
      } else {
        RecordingFile file;
        const auto step = [&](const char* name, int error) {
          if (error != 0) report += name + (": " + std::string(std::strerror(error))) + "; ";
          return error == 0;
        };
        if (step("Check", file.Check(path.string())) && step("Create", file.Create())) {
          const std::vector<fs::path> made = Others(folder, "game.rec");
          if (!made.empty() && Describe(made[0]) != old) {
            report += "before its first byte the new file is " + Describe(made[0]) + "; ";
          }
          step("Write", Write(file, "seed 1\n"));
          step("Commit", file.Commit());
        }
        step("Close", file.Close());
      }
      [[maybe_unused]] const ssize_t ignored = write(pipe_ends[1], report.data(), report.size());
      _exit(0);
    }
    close(pipe_ends[1]);
    std::string report;
    char chunk[512];
    for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) report.append(chunk, n);
    close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(report, "");
    EXPECT_EQ(Read(path), "seed 1\n");
    EXPECT_EQ(Describe(path), old);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino != before.st_ino, c.replaced) << "replaced, or written in place";
    EXPECT_TRUE(Others(folder, "game.rec").empty());
  }
  fs::remove_all(folder);
}
#endif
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
  // Three ticks after the seed, however the lines group them.
  const std::size_t seed = recorded.find("\nseed 7\n");
  ASSERT_NE(seed, std::string::npos) << recorded;
  std::istringstream lines(recorded.substr(seed + 8));
  int ticks = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("tick", 0) == 0) ticks += line == "tick" ? 1 : std::stoi(line.substr(5));
  EXPECT_EQ(ticks, 3) << recorded;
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
