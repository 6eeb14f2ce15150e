// A recording's file on disk: the operating system's share of --record.
// What a recording says and when it is written are replay/'s (Recorder);
// this is only how its bytes reach a file: a new file made beside the old one
// with the mode, owner, group and attributes it keeps (or, where it cannot
// have them, the old file written in place), the rename that puts it in
// place, and FIFOs,
// devices and open descriptors written as they are. One small file per OS
// implements it (posix.cpp, windows.cpp); nothing here knows of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pukonbo {

// Each call returns 0, or the errno value that says why it failed.
class RecordingFile {
 public:
  RecordingFile() = default;
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;
  ~RecordingFile() { Close(); }

  // Before any window opens: whether path (UTF-8) can be written, and how:
  // replaced, or in place where the new file could not take the old one's
  // owner, group or attributes, or its place (a sticky folder); changes
  // nothing on disk.
  int Check(const std::string& path);
  // The game starts. Where the name leads to a file of its own, a new file
  // is made beside it under a short hidden name, already with the mode,
  // owner, group and extended attributes (ACL) the recording keeps (the old
  // file's); a FIFO, a device, an open descriptor
  // (/dev/fd/1), a file of several names or one in a folder that takes no
  // new file is written as it is.
  int Create();
  // All n bytes, or the error; done says how many got there.
  int Write(const char* data, std::size_t n, std::size_t& done);
  // The new file takes the old one's place, and stays open: every later
  // write and cut goes to it, whatever the name leads to by then.
  int Commit();
  // After a failed write: the file keeps its first n bytes. Only a file the
  // game made or emptied itself is cut, never one it was handed.
  void CutTo(std::uintmax_t n);
  // Closes; a new file that never took its place is removed.
  int Close();

 private:
  enum class Way { kReplace, kInPlace, kAppend, kDescriptor };
  std::string path_;       // as the player named it
  std::string target_;     // the file it leads to through its links
  std::string temporary_;  // the new file, until it takes target_'s place
  // Windows: temporary_ and target_ as the OS takes them, made with the new
  // file, so that the commit during play allocates nothing.
  std::wstring native_temporary_, native_target_;
  Way way_ = Way::kReplace;
  bool exists_ = false;  // target_ is there already
  unsigned mode_ = 0;    // target_'s mode (on Windows its attributes)
  unsigned owner_ = 0;   // target_'s owner and group (POSIX)
  unsigned group_ = 0;
  int descriptor_ = -1;        // kDescriptor: this process's descriptor path names
  std::intptr_t handle_ = -1;  // the open file (on Windows a HANDLE)
  bool cuttable_ = false;
};

}  // namespace pukonbo
