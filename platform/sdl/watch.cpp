// A watched replay: its own loop beside the game's (loop.cpp), since no key
// reaches a game here and the clock runs at the chosen speed. Every tick is
// run, at 8x too; frames are drawn at most 64 times a second, and a seek
// draws the viewer's stage as it stands.
#include "platform/sdl/watch.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/file/script_file.h"
#include "platform/i18n.h"
#include "platform/link/link.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/options.h"
#include "platform/sdl/os.h"
#include "platform/sdl/window.h"
#include "replay/text.h"

namespace pukonbo {
namespace {

constexpr double kFrameMs = 1000.0 / kTicksPerSecond;
constexpr long long kFiveSeconds = 5 * kTicksPerSecond;
constexpr long long kTenSeconds = 10 * kTicksPerSecond;
// Plain ASCII: SDL sets a title in the C locale, where X11 takes no other.
constexpr const char* kSpeedNames[kSpeedCount] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x"};

double NowMs() {
  static const Uint64 start = SDL_GetPerformanceCounter();
  return static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// "m:ss.t", or "h:mm:ss.t" past the hour, of tick (tenths cut, not rounded,
// so the end is never shown before it is reached).
std::string TimeOf(long long tick) {
  const long long tenths = tick * 10 / kTicksPerSecond;
  const long long s = tenths / 10, m = s / 60, h = m / 60;
  char text[48];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%lld", h, m % 60, s % 60, tenths % 10);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", m, s % 60, tenths % 10);
  }
  return text;
}

// What a key or a button asks of the viewer.
struct Ask {
  enum Kind { kNothing, kPause, kStepBack, kStepForward, kBy, kTo, kTenths, kSlower, kFaster };
  Kind kind = kNothing;
  long long n = 0;  // kBy: ticks; kTo: a tick; kTenths: tenths of the way
};

Ask AskOfKey(const SDL_Keysym& key, bool repeat) {
  const bool shift = key.mod & KMOD_SHIFT;
  switch (key.sym) {
    case SDLK_SPACE:
    case SDLK_k:
      return repeat ? Ask{} : Ask{Ask::kPause};
    // "<" and ">" are Shift with "," and "." on US keys; the key beside
    // Left Shift of ISO keyboards types them too.
    case SDLK_COMMA:
      return shift ? (repeat ? Ask{} : Ask{Ask::kSlower}) : Ask{Ask::kStepBack};
    case SDLK_PERIOD:
      return shift ? (repeat ? Ask{} : Ask{Ask::kFaster}) : Ask{Ask::kStepForward};
    case SDLK_LESS:
      return repeat ? Ask{} : Ask{shift ? Ask::kFaster : Ask::kSlower};
    case SDLK_GREATER:
      return repeat ? Ask{} : Ask{Ask::kFaster};
    case SDLK_LEFT:
      return {Ask::kBy, -kFiveSeconds};
    case SDLK_RIGHT:
      return {Ask::kBy, kFiveSeconds};
    case SDLK_j:
      return {Ask::kBy, -kTenSeconds};
    case SDLK_l:
      return {Ask::kBy, kTenSeconds};
    case SDLK_HOME:
      return {Ask::kTo, 0};
    case SDLK_END:
      return {Ask::kTo, Viewer::kLongestReplay};
    default:
      break;
  }
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return {Ask::kTenths, key.sym - SDLK_0};
  if (key.sym >= SDLK_KP_1 && key.sym <= SDLK_KP_9) return {Ask::kTenths, key.sym - SDLK_KP_1 + 1};
  if (key.sym == SDLK_KP_0) return {Ask::kTenths, 0};
  return {};
}

Ask AskOfButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
      return {Ask::kPause};
    case SDL_CONTROLLER_BUTTON_X:
      return {Ask::kStepBack};
    case SDL_CONTROLLER_BUTTON_Y:
      return {Ask::kStepForward};
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return {Ask::kBy, -kFiveSeconds};
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return {Ask::kBy, kFiveSeconds};
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return {Ask::kBy, -kTenSeconds};
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return {Ask::kBy, kTenSeconds};
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return {Ask::kSlower};
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return {Ask::kFaster};
    case SDL_CONTROLLER_BUTTON_BACK:
      return {Ask::kTo, 0};
    default:
      return {};
  }
}

// The pads' own news is heard (plugged in, pulled out); no key reaches a game.
class Deaf final : public KeySink {
 public:
  void KeyDown(int) override {}
  void KeyUp(int) override {}
};

}  // namespace

std::optional<std::string> ReadWatchOption(const std::string& name, const std::string& value,
                                           Watching& watching) {
  watching.steered = true;
  if (name == "--paused") {
    watching.paused = true;
  } else if (name == "--from") {
    // A tick up to 18 digits: more than any replay, never past long long.
    if (value.empty() || value.size() > 18 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return Tr("--from takes a tick, a whole number from 0, not '%s'", {Printable(value)});
    watching.from = std::stoll(value);
  } else {
    std::string v = value;
    if (!v.empty() && (v.back() == 'x' || v.back() == 'X')) v.pop_back();
    static constexpr const char* kForms[kSpeedCount][3] = {{"1/4", "0.25", "\xC2\xBC"},
                                                           {"1/2", "0.5", "\xC2\xBD"},
                                                           {"1", "1.0", ""},
                                                           {"2", "2.0", ""},
                                                           {"4", "4.0", ""},
                                                           {"8", "8.0", ""}};
    for (int i = 0; i < kSpeedCount; ++i) {
      for (const char* form : kForms[i]) {
        if (*form && v == form) {
          watching.speed = i;
          return std::nullopt;
        }
      }
    }
    return Tr("--speed takes 1/4, 1/2, 1, 2, 4 or 8, not '%s'", {Printable(value)});
  }
  return std::nullopt;
}

std::optional<int> OpenReplay(Options& options) {
  const std::string& path = options.play_path;
  if (path.empty()) return std::nullopt;
  Watching& watching = options.watching;
  const auto refuse = [](const std::string& line) {
    std::fprintf(stderr, "pukonbo: %s\n", line.c_str());
    return 2;
  };
  Script script;
  std::string error;
  Link link;
  const bool is_link = IsLink(path);
  const std::string name = is_link ? Tr("replay link") : Printable(path);
  if (is_link) {
    if (!ReadLink(path, link, error)) return refuse(error);
    TextBytes bytes(link.script);
    if (!ReadScript(bytes, script, error)) return refuse(name + ": " + error);
  } else if (!LoadScript(path, script, error)) {
    return refuse(error);
  }
  options.viewer = Viewer::Open(std::move(script), error);
  if (!options.viewer) return refuse(name + ": " + error);
  const long long total = options.viewer->Total();
  if (!TickWithin(link, total, error)) return refuse(error);
  // The link's tick opens it paused there, unless --from says otherwise.
  if (link.tick && !watching.from) {
    watching.from = link.tick;
    watching.paused = watching.steered = true;
  }
  if (watching.from && *watching.from > total) {
    return refuse(Tr("--from %s is past the end, tick %s",
                     {std::to_string(*watching.from), std::to_string(total)}));
  }
  options.viewer->Seek(watching.from.value_or(0));
  return std::nullopt;
}

std::string WatchCaption(long long tick, long long total, int speed, bool paused) {
  std::string caption = "Pukonbo ver1.00 - " + TimeOf(tick) + " / " + TimeOf(total) + " | tick " +
                        std::to_string(tick) + " | " + kSpeedNames[speed];
  if (tick == total) {
    caption += " | end";
  } else if (paused) {
    caption += " | paused";
  }
  return caption;
}

void SdlPlatform::SetCaption() {
  std::string caption =
      WatchCaption(viewer_->Tick(), viewer_->Total(), watching_.speed, watching_.paused);
  if (caption == watching_.caption) return;
  watching_.caption = std::move(caption);
  SDL_SetWindowTitle(window_, watching_.caption.c_str());
}

void SdlPlatform::Rebase() {
  watching_.base_ms = NowMs();
  watching_.base_tick = viewer_->Tick();
}

void SdlPlatform::Steered() {
  watching_.steered = true;
  if (!viewer_->AtEnd()) watching_.box_shown = false;
  Rebase();
  Draw();
}

bool SdlPlatform::WatchEvent(const SDL_Event& event) {
  Ask ask;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (WindowKey(event.key) || event.type == SDL_KEYUP) return true;
      ask = AskOfKey(event.key.keysym, event.key.repeat != 0);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pads_) {
        Deaf deaf;
        pads_->Handle(event, deaf);
      }
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
      ask = AskOfButton(event.cbutton.button);
      break;
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      return true;
    default:
      return false;
  }
  Viewer& v = *viewer_;
  Watching& w = watching_;
  switch (ask.kind) {
    case Ask::kNothing:
      return true;
    case Ask::kPause:
      // Play at the end plays again from the start, as video players do.
      if (w.paused && v.AtEnd()) v.ToStart();
      w.paused = !w.paused;
      break;
    case Ask::kStepBack:
      w.paused = true;
      v.StepBack();
      break;
    case Ask::kStepForward:
      w.paused = true;
      v.StepForward();
      break;
    case Ask::kBy:
      v.Seek(v.Tick() + ask.n);
      break;
    case Ask::kTo:
      v.Seek(ask.n);
      break;
    case Ask::kTenths:
      v.Seek(v.Total() * ask.n / 10);
      break;
    case Ask::kSlower:
      w.speed = std::max(0, w.speed - 1);
      break;
    case Ask::kFaster:
      w.speed = std::min(kSpeedCount - 1, w.speed + 1);
      break;
  }
  Steered();
  return true;
}

void SdlPlatform::AtTheEnd() {
  watching_.paused = true;
  if (!viewer_->GameOver() || watching_.box_shown) return;
  // The game's end as when it is played: its box over the last frame.
  watching_.box_shown = true;
  Draw();
  const Stage::Box& box = *viewer_->Shown().box;
  const bool closed = ShowModalBox(window_, box.text, box.title, Factor());
  if (!closed || !watching_.steered) {
    running_ = false;
    return;
  }
  Draw();
}

int SdlPlatform::Watch(Form& form) {
  pads_ = std::make_unique<Gamepads>();
  pads_->Start();
  Rebase();
  Draw();
  // Waits up to ms (forever when negative) for events, and handles them.
  const auto wait = [&](double ms) {
    SDL_Event event;
    // With a pad plugged in SDL's own wait would wake every millisecond to
    // read it: wait on the display instead, as the game's loop does.
    if (SDL_NumJoysticks() > 0) {
      if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        os::WaitForInput(window_, static_cast<long long>((ms < 0 ? 1000 : ms) * 1000000));
    } else if (ms < 0) {
      if (SDL_WaitEvent(&event)) Dispatch(form, event);
    } else if (ms < 1) {
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
    } else if (SDL_WaitEventTimeout(&event, static_cast<int>(ms))) {
      Dispatch(form, event);
    }
    HandleArrived(form);
  };
  while (running_) {
    if (viewer_->AtEnd()) AtTheEnd();
    if (!running_) break;
    if (watching_.paused) {
      SetCaption();
      wait(-1);
      continue;
    }
    const double now = NowMs();
    const int quarters = kSpeedQuarters[watching_.speed];
    const double ticks_per_ms = kTicksPerSecond * quarters / 4.0 / 1000.0;
    long long due = watching_.base_tick +
                    static_cast<long long>(std::floor((now - watching_.base_ms) * ticks_per_ms));
    // After a stall (a busy machine, a dragged window) it carries on from
    // now, at most four frames' ticks late, rather than racing.
    const long long most = std::max(1, quarters);
    if (due > viewer_->Tick() + most) {
      due = viewer_->Tick() + most;
      watching_.base_tick = due;
      watching_.base_ms = now;
    }
    bool moved = false;
    while (viewer_->Tick() < due && !viewer_->AtEnd()) {
      viewer_->StepForward();
      moved = true;
    }
    if (moved && (now - watching_.drawn_ms >= kFrameMs - 1 || viewer_->AtEnd())) {
      Draw();
      watching_.drawn_ms = now;
    }
    if (viewer_->AtEnd()) continue;
    // Until the next tick is due, and no sooner than the next frame.
    const double next_tick =
        watching_.base_ms + (viewer_->Tick() + 1 - watching_.base_tick) / ticks_per_ms;
    const double until = std::max(next_tick, watching_.drawn_ms + kFrameMs) - NowMs();
    if (until > 0) wait(until);
  }
  pads_.reset();
  return 0;
}

}  // namespace pukonbo
