// Writes a game to a file as it is played (--record): the lines of
// replay/record.h, buffered, and the file's life on disk around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file/recording_file.h"
#include "replay/record.h"

namespace pukonbo {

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
  // The game is about to start: the recording begins with its header. A
  // start that fails (no room, a size limit) leaves an old recording as it
  // was: false and a reason. The old recording gives way to the new one
  // only at the first tick, once the new one can be played.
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
  bool committed_ = false;    // the new file has taken the old one's place
  int failure_ = 0;           // errno of the first failed write
  std::uintmax_t saved_ = 0;  // bytes in the file, all of them whole lines
  RecordingWriter lines_{*this};
  int ticks_since_flush_ = 0;
  std::size_t buffered_ = 0;
  char buffer_[8192];  // our own, so that writing allocates nothing
};

}  // namespace pukonbo
