// A replay as a video: any tick shown at once, exactly as playing straight
// to it shows it. The game runs here on a stage of its own, which the window
// and the page draw from; they only say where to go.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/form1.h"
#include "platform/platform.h"
#include "replay/draws.h"
#include "replay/player.h"
#include "replay/script.h"
#include "scene/field.h"
#include "scene/placements.h"
#include "scene/sprites.h"

namespace pukonbo {

// Everything the game has shown: each sprite's place and picture, the
// background, the last line printed and the game-over box. A picture drawn
// from this is the whole picture.
struct Stage {
  struct Box {
    std::string title, text;
    friend bool operator==(const Box&, const Box&) = default;
  };
  Placements sprites;
  Rgb back_colour = kCreatedGrey;
  std::optional<std::string> text;  // none before the first tick prints one
  int text_x = 0, text_y = 0;
  std::optional<Box> box;  // once the game is over
  friend bool operator==(const Stage&, const Stage&) = default;
};

class Viewer final : private Platform, private Player::Listener {
 public:
  // The longest replay watched: 24 hours of ticks. A script of bare ticks
  // could ask for billions; played through once to be seekable, it would
  // never open.
  static constexpr long long kLongestReplay = 24LL * 60 * 60 * 64;
  static constexpr char kTooLong[] = "too long to watch: it plays for more than 24 hours";
  // Snapshots are kept every kFirstInterval ticks; when there would be more
  // than kMostSnapshots, every other one goes and the interval doubles. So
  // what seeking keeps is bounded whatever the length (about 6.5 KB each,
  // most of it the generator), and a seek plays at most one interval.
  static constexpr long long kFirstInterval = 64;
  static constexpr std::size_t kMostSnapshots = 256;

  // Plays script through once, keeping snapshots, and shows its tick 0:
  // the viewer, or nullptr and the reason in error.
  static std::unique_ptr<Viewer> Open(Script script, std::string& error);

  // The tick shown: 0 is the start, before any tick; Total() is the end.
  long long Tick() const { return player_.Ticks(); }
  // The ticks the replay plays, the one that ended the game included.
  long long Total() const { return end_.player.ticks; }
  bool AtEnd() const { return Tick() == Total(); }

  // Shows tick t, clamped to 0..Total(). Tick t is the game after its t-th
  // tick, before the keys that come between it and the next; the end is
  // the replay as played through: its GAME OVER box, or, when the script
  // ran out first, with the commands after its last tick played.
  void Seek(long long t);
  void StepForward() { Seek(Tick() + 1); }
  void StepBack() { Seek(Tick() - 1); }
  void ToStart() { Seek(0); }
  void ToEnd() { Seek(Total()); }

  // What is shown now.
  const Form1::State& Game() const { return form_.state(); }
  const Stage& Shown() const { return side_.stage; }
  long long Draws() const { return side_.draws_made; }
  // The game is over at the tick shown: the box is up.
  bool GameOver() const { return side_.ended; }
  // The state line of the tick shown, as pukonbo-replay prints it there.
  void WriteStateLine(std::string& line) const;

  // What seeking costs: the snapshots kept, the ticks between them, and
  // their bytes, without the small block each one's draw queue allocates.
  std::size_t Snapshots() const { return snapshots_.size(); }
  long long Interval() const { return interval_; }
  std::size_t SnapshotBytes() const;
  // What holding the script itself takes, apart from the snapshots.
  std::size_t ScriptBytes() const;

  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;
  ~Viewer() override;

 private:
  // The platform's side of a game: what it shows and where its draws stand.
  struct Side {
    Stage stage;
    ScriptedDraws draws;
    long long draws_made = 0;
    bool ended = false;
  };
  // The game at one tick, whole.
  struct Snapshot {
    Form1::State form;
    Side side;
    Player::Position player;
    std::size_t next = 0;  // the script's next command to hand the player
  };
  explicit Viewer(Script script);
  bool PlayThrough(std::string& error);
  // Runs the script to the end of its next tick.
  Player::Progress Advance();
  Snapshot Take() const;
  void Restore(const Snapshot& s);

  // The game's platform: the stage, and draws as the script gives them.
  void SetBackColor(Rgb colour) override { side_.stage.back_colour = colour; }
  void Move(Sprite s, int x, int y) override;
  Picture PictureOf(Sprite s) const override { return side_.stage.sprites.PictureOf(s); }
  void SetPicture(Sprite s, Picture p) override { side_.stage.sprites.SetPicture(s, p); }
  void Print(int x, int y, std::string_view text) override;
  void MsgBox(std::string_view text, std::string_view title) override;
  void End() override { side_.ended = true; }
  void Randomize() override {}
  double Rnd() override;
  bool Ended() override { return side_.ended; }

  // The script's commands, each with its line where the player needs it
  // (a draws line, held as text).
  struct Entry {
    Command command;
    std::string line;
  };
  std::vector<Entry> script_;
  // The live game: form_ and player_ hold their parts of it.
  Side side_;
  std::size_t next_ = 0;
  Form1 form_;
  Player player_;
  std::vector<Snapshot> snapshots_;  // snapshot k is tick k * interval_
  long long interval_ = kFirstInterval;
  Snapshot end_;
};

}  // namespace pukonbo
