#include "platform/web/viewer.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <utility>

#include "platform/i18n.h"
#include "replay/state_line.h"

// Implemented in viewer_library.js: the page's bar hears where the replay
// stands, and the GAME OVER box when the tick shown has it (else nulls).
extern "C" void pk_view_shown(double tick, double total, int paused, int speed, const char* title,
                              const char* text);

namespace pukonbo {
namespace {

constexpr double kFactor[PageViewer::kSpeeds] = {0.25, 0.5, 1, 2, 4, 8};
// A frame after a long gap (a hidden tab, a stall) runs at most this much
// time's ticks: the replay goes on from there instead of racing ahead.
constexpr double kLongestFrameMs = 100;

}  // namespace

PageViewer& ThePageViewer() {
  static PageViewer viewer;
  return viewer;
}

bool PageViewer::Open(Script script, long long tick, WebPlatform& platform, std::string& error) {
  std::unique_ptr<Viewer> viewer = Viewer::Open(std::move(script), error);
  if (!viewer) return false;
  if (tick > viewer->Total()) {
    error = Tr("bad replay link: &t=%s is past the end, tick %s",
               {std::to_string(tick), std::to_string(viewer->Total())});
    return false;
  }
  viewer_ = std::move(viewer);
  platform_ = &platform;
  platform.Reset();
  paused_ = tick >= 0;
  speed_ = kNormalSpeed;
  last_ = -1;
  owed_ = 0;
  told_ = false;
  viewer_->Seek(std::max(tick, 0LL));
  Show();
  return true;
}

void PageViewer::Frame(double now, bool held) {
  if (!viewer_) return;
  const double since = last_ < 0 ? 0 : std::clamp(now - last_, 0.0, kLongestFrameMs);
  last_ = now;
  if (!paused_ && !held) {
    owed_ += since * kTicksPerSecond / 1000 * kFactor[speed_];
    const auto due = static_cast<long long>(owed_);
    owed_ -= static_cast<double>(due);
    // Every tick runs (a seek forward plays them); the frame shows the last.
    if (due > 0) viewer_->Seek(viewer_->Tick() + due);
    if (viewer_->AtEnd()) paused_ = true;
  }
  Show();
}

long long PageViewer::Run(long long n) {
  if (!viewer_) return 0;
  const long long before = viewer_->Tick();
  viewer_->Seek(before + n);
  Show();
  return viewer_->Tick() - before;
}

std::string PageViewer::StateLine() const {
  std::string line;
  const Stage& stage = viewer_->Shown();
  if (viewer_->GameOver() && stage.box) {
    WriteGameOverLine(viewer_->Tick(), stage.box->title, stage.box->text, line);
  } else {
    viewer_->WriteStateLine(line);
  }
  return line;
}

void PageViewer::Do(Command c, double arg) {
  if (!viewer_) return;
  const long long tick = viewer_->Tick();
  const auto n = static_cast<long long>(arg);
  switch (c) {
    case kToggle:
      // Play from the end starts again from the start, as video players do.
      if (paused_ && viewer_->AtEnd()) viewer_->ToStart();
      paused_ = !paused_;
      break;
    case kPause:
      paused_ = n != 0;
      break;
    case kStep:
      paused_ = true;
      viewer_->Seek(tick + n);
      break;
    case kSeek:
      viewer_->Seek(n);
      break;
    case kJump:
      viewer_->Seek(tick + n * kTicksPerSecond);
      break;
    case kFraction:
      viewer_->Seek(viewer_->Total() * std::clamp(n, 0LL, 10LL) / 10);
      break;
    case kSpeed:
      speed_ = static_cast<int>(std::clamp<long long>(speed_ + n, 0, kSpeeds - 1));
      break;
  }
  owed_ = 0;
  Show();
}

void PageViewer::Pad(const HeldKeys& before, const HeldKeys& now) {
  const auto pressed = [&](int arrow) { return now.Holds(arrow) && !before.Holds(arrow); };
  if (now.z && !before.z) Do(kToggle, 0);
  if (pressed(0)) Do(kJump, -5);
  if (pressed(2)) Do(kJump, 5);
  if (pressed(1)) Do(kSpeed, 1);
  if (pressed(3)) Do(kSpeed, -1);
}

void PageViewer::Show() {
  const Stage& stage = viewer_->Shown();
  WebPlatform& p = *platform_;
  p.SetBackColor(stage.back_colour);
  for (int i = 0; i < kSpriteCount; ++i) {
    const auto s = static_cast<Sprite>(i);
    const Placed& at = stage.sprites.Where(s);
    p.Move(s, at.x, at.y);
    p.SetPicture(s, at.picture);
  }
  if (stage.text) {
    p.Print(stage.text_x, stage.text_y, *stage.text);
  } else {
    p.Print(0, 0, "");
  }
  p.Draw();
  pk_view_shown(static_cast<double>(viewer_->Tick()), static_cast<double>(viewer_->Total()),
                paused_, speed_, stage.box ? stage.box->title.c_str() : nullptr,
                stage.box ? stage.box->text.c_str() : nullptr);
}

}  // namespace pukonbo

using pukonbo::PageViewer;
using pukonbo::ThePageViewer;

extern "C" {

// Called by the page's bar, keys and buttons (viewer.js): command as
// PageViewer::Command numbers it.
EMSCRIPTEN_KEEPALIVE void pk_view_do(int command, double arg) {
  if (command >= PageViewer::kToggle && command <= PageViewer::kPause)
    ThePageViewer().Do(static_cast<PageViewer::Command>(command), arg);
}

// 0: a game played here; 1: a replay watched; 2: a replay watched, at its
// end, which came before its game's.
EMSCRIPTEN_KEEPALIVE int pk_replay_state() {
  const pukonbo::Viewer* v = ThePageViewer().Watched();
  return !v ? 0 : v->AtEnd() && !v->GameOver() ? 2 : 1;
}

}  // extern "C"
