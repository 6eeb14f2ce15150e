// Replays in the page. Every game played here is recorded in memory, in the
// desktop's format and with its header, for "Save replay"; a replay opened in
// the page plays through the one player, a tick at a time on the page's own
// clock, deaf to the player's keys, touches and pads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/form1.h"
#include "platform/web/web.h"
#include "replay/player.h"
#include "replay/record.h"
#include "replay/script.h"

namespace pukonbo {

// The page's replay state: the recording of the game played here, or the
// replay being played, and a replay opened and not yet started.
class Replays {
 public:
  // A new game is about to load: it plays the replay opened just now, if any;
  // otherwise its recording begins, the seed Form_Load picks included.
  void Starting(WebPlatform& platform);
  // The new game has loaded: a replay's player takes its form.
  void Loaded(Form1& form, WebPlatform& platform);
  // True while a replay plays (or has run out): the page's input is not heard.
  bool Replaying() const { return replay_.has_value(); }
  // Every key press, repeat and release the played game gets, recorded.
  void Down(int code, int shift);
  void Up(int code, int shift);
  // Runs the next tick: the replay's (its keys and draws, then its tick), or
  // the played game's, recorded. False when no tick ran: the replay has run out.
  bool Tick(Form1& form);

  // Reads the file the page opens, of size bytes, with the one script
  // reader: "" when it is a replay, to play in the next game; else why not.
  const std::string& Open(double size);
  // 0: a game played here; 1: a replay plays; 2: a replay has run out.
  int State() const { return !replay_ ? 0 : replay_->out ? 2 : 1; }
  // The recording of the game played here so far (or to its end), as a
  // script; "" while a replay plays.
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
  class Ends final : public Player::Listener {
   public:
    explicit Ends(WebPlatform& platform) : platform_(platform) {}
    bool Ended() override { return platform_.Ended(); }

   private:
    WebPlatform& platform_;
  };
  // A replay being played: its commands, all read before it started.
  struct Replay {
    std::optional<Ends> ends;
    std::optional<Player> player;
    bool out = false;
  };

  Recording recording_;
  std::optional<RecordingWriter> writer_;
  Form1* recorded_ = nullptr;  // the game the recording is of
  Script opened_;              // the replay the page has just opened, once read
  bool open_pending_ = false;
  std::optional<Replay> replay_;
  std::string error_;  // why the file last opened is no replay
};

// The page's one replay state.
Replays& PageReplays();

}  // namespace pukonbo
