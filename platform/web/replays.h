// Replays in the page. Every game played here is recorded in memory, in the
// desktop's format and with its header, for "Save replay" and "Share"; a
// replay opened in the page (a file or a link) is read here by the one script
// reader and watched in the viewer (viewer.h), deaf to the player's keys,
// touches and pads.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/form1.h"
#include "platform/web/web.h"
#include "replay/record.h"
#include "replay/script.h"

namespace pukonbo {

// The page's replay state: the recording of the game played here, and a
// replay opened and not yet watched.
class Replays {
 public:
  // A new game is about to load: its recording begins, the seed Form_Load
  // picks included.
  void Starting(WebPlatform& platform);
  // The new game has loaded.
  void Loaded(Form1& form) { recorded_ = &form; }
  // Every key press, repeat and release the played game gets, recorded.
  void Down(int code, int shift);
  void Up(int code, int shift);
  // Runs the played game's next tick, recorded.
  void Tick(Form1& form);

  // Reads the bytes the page opens (a file of size bytes, or a link's),
  // with the one script reader: "" when they are a replay, to be taken by
  // TakeOpened; else why not.
  const std::string& Open(double size);
  Script TakeOpened() { return std::exchange(opened_, Script()); }
  // The recording of the game played here so far (or to its end), as a script.
  const char* RecordingText();
  // The recorded game's score so far.
  int RecordingScore() const { return recorded_ ? recorded_->Score : 0; }

 private:
  // The recording of the game being played, in memory.
  class Recording final : public RecordingWriter::Sink {
   public:
    void Write(const char* text, std::size_t n) override { text_.append(text, n); }
    std::string& Text() { return text_; }

   private:
    std::string text_;
  };
  Recording recording_;
  std::optional<RecordingWriter> writer_;
  Form1* recorded_ = nullptr;  // the game the recording is of
  Script opened_;              // the replay the page has just opened, once read
  std::string error_;          // why the file last opened is no replay
};

// The page's one replay state.
Replays& PageReplays();

}  // namespace pukonbo
