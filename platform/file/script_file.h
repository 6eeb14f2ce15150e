// A script read from a file or a descriptor, by replay/'s one reader: the
// OS's share of --play and of pukonbo-replay.
#pragma once

#include <string>

#include "replay/script.h"

namespace pukonbo {

// The bytes of an open descriptor as they come: a read returns what has
// arrived (a line typed or piped in is played at once), never waiting for a
// whole chunk.
class FileBytes final : public ByteSource {
 public:
  explicit FileBytes(int fd) : fd_(fd) {}
  std::size_t Read(char* to, std::size_t n) override;
  // The errno of a read that failed (a directory opens, then fails), or 0.
  int Error() const { return error_; }

 private:
  int fd_;
  int error_ = 0;
};

// True when the open descriptor fd is a regular file larger than
// kLargestScript: such a file is refused before anything is read.
bool LargerThanAScript(int fd);

// A whole script to play from the file at path (ReadScript): true, or false
// and "cannot read PATH: reason" or "PATH: " and the reader's reason.
bool LoadScript(const std::string& path, Script& script, std::string& error);

}  // namespace pukonbo
