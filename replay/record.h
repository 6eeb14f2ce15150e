// Writes a game as it is played, as a replay script: "seed N", then every
// key press, repeat and release and every tick in the order the game got
// them, so that pukonbo-replay plays it again to the same end.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace pukonbo {

// The lines of a recording, formatted once for every recorder: the window's
// file and the page's memory both take them through a sink.
class RecordingWriter {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    virtual void Write(const char* text, std::size_t n) = 0;
  };
  explicit RecordingWriter(Sink& sink) : sink_(sink) {}

  // The comment lines that open every recording.
  void Header();
  void Seed(std::uint32_t n);
  void Down(int code, int shift) { Key("down ", code, shift); }
  void Up(int code, int shift) { Key("up ", code, shift); }
  // Runs of ticks are written as one "tick N", when the next line comes or
  // by WriteTicks.
  void Tick() { ++pending_ticks_; }
  void WriteTicks();

 private:
  void Key(const char* word, int code, int shift);
  Sink& sink_;
  long pending_ticks_ = 0;  // not written yet
};

class Recorder final : private RecordingWriter::Sink {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  // Flushes and closes; removes a file that Open created when Start never came.
  ~Recorder();

  // Before any window opens: checks that path can be written, and changes
  // nothing; false and a one-line reason when it cannot.
  bool Open(const std::string& path, std::string& error);
  // The game is about to start: the recording begins with its header. A
  // file is made beside the old one and takes its place, with its mode,
  // once the header is written, so that a start that fails (no room, a size
  // limit) leaves the old recording as it was. A FIFO or a device is written
  // as it is. False and a reason when it cannot be.
  bool Start(std::string& error);

  // Called by Randomize: the seed of the game's generator.
  void Seed(std::uint32_t n);
  // Called for every key press (repeats included) and release the game gets.
  void Down(int code, int shift) { lines_.Down(code, shift); }
  void Up(int code, int shift) { lines_.Up(code, shift); }
  // Called right before every tick; runs of ticks are written as "tick N",
  // and everything reaches the file at least once a second of play.
  void Tick();
  // Everything recorded so far goes to the file now.
  void Flush();
  // Flushes and closes; false and a reason when any write failed. After a
  // failure nothing more is written, and the file keeps what reached the
  // disk before it, up to its last whole line.
  bool Close(std::string& error);

 private:
  void Write(const char* text, std::size_t n) override;
  void Failed(int error = errno);
  // After a failure: where the file's last whole line ends on disk.
  std::uintmax_t WholeLines() const;

  std::string path_;
  bool replace_ = false;          // a new file takes target_'s place at Start
  std::filesystem::path target_;  // what path_ leads to through its links
  std::filesystem::perms mode_ = std::filesystem::perms::unknown;  // the old file's
  std::FILE* file_ = nullptr;
  int failure_ = 0;             // errno of the first failed write
  std::uintmax_t written_ = 0;  // bytes handed to the file
  std::uintmax_t saved_ = 0;    // bytes known to be on disk, whole lines
  RecordingWriter lines_{*this};
  int ticks_since_flush_ = 0;
  char buffer_[8192];  // the file's own buffer, so that writing allocates nothing
};

}  // namespace pukonbo
