// A replay watched in the page: the core's Viewer, played on the page's own
// clock at a chosen speed, drawn from its stage through the page's platform.
// The page's bar, keys, touch buttons and pads say where to go; a game being
// played never hears them.
#pragma once

#include <memory>
#include <string>

#include "platform/repeat.h"
#include "platform/web/web.h"
#include "replay/script.h"
#include "replay/viewer.h"

namespace pukonbo {

class PageViewer {
 public:
  // The speeds offered, in steps: a quarter, a half, 1, 2, 4 and 8 times.
  static constexpr int kSpeeds = 6;
  static constexpr int kNormalSpeed = 2;

  // What the bar, keys and buttons ask for (the page's viewer.js names them alike).
  enum Command {
    kToggle = 0,    // pause or resume
    kStep = 1,      // arg ticks on while paused (negative: back)
    kSeek = 2,      // to tick arg
    kJump = 3,      // arg seconds on (negative: back)
    kFraction = 4,  // to arg tenths of the way
    kSpeed = 5,     // arg steps faster (negative: slower)
    kPause = 6,     // arg 1 pauses, 0 resumes
  };

  // Plays script through and shows tick (paused there), or its start,
  // playing: true, or false and why not in error (nothing changes then).
  // tick is a link's &t=, -1 for none.
  bool Open(Script script, long long tick, WebPlatform& platform, std::string& error);
  void Close() { viewer_.reset(); }
  bool Active() const { return viewer_ != nullptr; }
  const Viewer* Watched() const { return viewer_.get(); }

  // An animation frame at now (ms): the ticks due at the speed, every one of
  // them run, while it plays; then the stage shown. held: the test's hook
  // runs the ticks, the clock none.
  void Frame(double now, bool held);
  void Do(Command c, double arg);
  // A pad's presses: its south button pauses and resumes, left and right
  // jump 5 s, up and down change the speed.
  void Pad(const HeldKeys& before, const HeldKeys& now);
  // Runs up to n ticks at once, for the tests: how many ran.
  long long Run(long long n);
  // The tick shown as pukonbo-replay prints it there: a state line, or the
  // game over line once the game is over.
  std::string StateLine() const;

 private:
  // Shows the stage on the platform and tells the page where it stands,
  // when anything changed.
  void Show();

  std::unique_ptr<Viewer> viewer_;
  WebPlatform* platform_ = nullptr;
  bool paused_ = false;
  int speed_ = kNormalSpeed;
  double last_ = -1;   // the last frame's time, none yet
  double owed_ = 0;    // ticks due and not yet run, in ticks
  bool told_ = false;  // the page has heard of what is shown
};

// The page's one viewer.
PageViewer& ThePageViewer();

}  // namespace pukonbo
