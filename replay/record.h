// Writes a game as it is played, as a replay script: "seed N", then every
// key press, repeat and release and every tick in the order the game got
// them, so that pukonbo-replay plays it again to the same end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file/recording_file.h"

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

// The window's recording: the lines above, buffered, and written out at
// least once a second of play; the file's life on disk is RecordingFile's.
class Recorder final : private RecordingWriter::Sink {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  // Flushes and closes.
  ~Recorder();

  // Before any window opens: checks that path can be written, and changes
  // nothing; false and a one-line reason when it cannot.
  bool Open(const std::string& path, std::string& error);
  // The game is about to start: the recording begins with its header. An
  // old recording gives way to the new one only once the header is written,
  // so that a start that fails (no room, a size limit) leaves it as it was.
  // False and a reason when it cannot be.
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
  // failure nothing more is written, and the file keeps what reached it
  // before, up to its last whole line.
  bool Close(std::string& error);

 private:
  void Write(const char* text, std::size_t n) override;
  // The buffer goes to the file.
  void Drain();
  void Failed(int error);

  std::string path_;
  RecordingFile file_;
  bool open_ = false;         // between Start and Close
  int failure_ = 0;           // errno of the first failed write
  std::uintmax_t saved_ = 0;  // bytes in the file, all of them whole lines
  RecordingWriter lines_{*this};
  int ticks_since_flush_ = 0;
  std::size_t buffered_ = 0;
  char buffer_[8192];  // our own, so that writing allocates nothing
};

}  // namespace pukonbo
