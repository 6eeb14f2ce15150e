#include "bench/measured_game.h"

#include <cstdio>

#include "bench/tick_log.h"
#include "game/form1.h"
#include "platform/forwarding.h"
#include "replay/draws.h"

namespace pukonbo {
namespace {

// The window's services as they are, except the game-over box, the end and
// the draws: game after game is seeded 1, 2, 3 ..., so that every run plays
// the same games, and the figures of two runs (two builds) compare the same
// work, not one run's luckier games.
class PlayOnPlatform final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void MsgBox(std::string_view, std::string_view) override { caught = true; }
  void End() override {}
  void Randomize() override { draws_.Seed(++games_); }
  double Rnd() override { return draws_.Next(); }

  bool caught = false;

 private:
  ScriptedDraws draws_;
  std::uint32_t games_ = 0;
};

// Times every tick and, after a catch, loads a new game before the next one.
class MeasuredForm final : public Form {
 public:
  MeasuredForm(Form1& form, PlayOnPlatform& platform) : form_(form), platform_(platform) {}
  void Form_KeyDown(int KeyCode, int Shift) override { form_.Form_KeyDown(KeyCode, Shift); }
  void Form_KeyUp(int KeyCode, int Shift) override { form_.Form_KeyUp(KeyCode, Shift); }
  void Timer1_Timer() override {
    ticklog::Tick();
    form_.Timer1_Timer();
    if (platform_.caught) {
      platform_.caught = false;
      form_.Form_Load();
      ticklog::NewGame();
    }
  }

 private:
  Form1& form_;
  PlayOnPlatform& platform_;
};

}  // namespace

int RunMeasured(SdlPlatform& window) {
  PlayOnPlatform platform(window);
  Form1 form(platform);
  form.Form_Load();
  MeasuredForm measured(form, platform);
  window.WatchStart(ticklog::WindowMapped, ticklog::FirstFramePresented);
  const int status = window.Run(measured);
  ticklog::Report(stdout, "pukonbo-measure");
  return status;
}

}  // namespace pukonbo
