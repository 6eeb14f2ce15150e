// The lines of a recorded game, as a replay script: "seed N", then every
// key press, repeat and release and every tick in the order the game got
// them, so that pukonbo-replay plays it again to the same end. Where they
// go (a file, the page's memory) is the sink's.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace pukonbo
