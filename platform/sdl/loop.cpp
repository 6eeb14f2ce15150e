// The loop: key and pad events as they arrive, the ticks on the performance
// counter by the shared tick clock, one frame after the ticks that were due and one after
// events that changed the picture, and sleep in between. The fullscreen keys
// are handled here and never reach the game.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/file/recorder.h"
#include "platform/frame_clock.h"
#include "platform/sdl/gamepad.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/os.h"
#include "platform/sdl/window.h"
#include "scene/field.h"

namespace pukonbo {

// A pad's presses and releases, heard as keys.
class SdlPlatform::PadKeys final : public KeySink {
 public:
  PadKeys(SdlPlatform& platform, Form& form) : platform_(platform), form_(form) {}
  void KeyDown(int code) override { platform_.Press(form_, code, 0); }
  void KeyUp(int code) override { platform_.Release(form_, code, 0); }

 private:
  SdlPlatform& platform_;
  Form& form_;
};

// A key is a byte on both fronts; kNoKey stands for every other one.
void SdlPlatform::Press(Form& form, int code, int shift) {
  bool& swallowed = swallowed_[static_cast<unsigned char>(code)];
  if (paused_) {
    Resume();
    swallowed = true;
  }
  if (swallowed) return;  // the resuming key, and its repeats
  if (recorder_) {
    const std::lock_guard lock(recording_);
    recorder_->Down(code, shift);
  }
  form.Form_KeyDown(code, shift);
}

void SdlPlatform::Release(Form& form, int code, int shift) {
  // The resuming key's release: the game never heard it pressed, and a
  // release of an arrow changes the hero's step.
  bool& swallowed = swallowed_[static_cast<unsigned char>(code)];
  if (swallowed) {
    swallowed = false;
    return;
  }
  if (recorder_) {
    const std::lock_guard lock(recording_);
    recorder_->Up(code, shift);
  }
  form.Form_KeyUp(code, shift);
}

bool SdlPlatform::WindowKey(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (key.type == SDL_KEYUP) {
    if (sym == SDLK_F11) return true;
    if (!enter || !enter_is_window_key_) return false;
    enter_is_window_key_ = false;
    return true;
  }
  // The Enter of Alt+Enter stays the window's while held, even once Alt is up.
  if (enter && enter_is_window_key_) return true;
  if (sym != SDLK_F11 && !(enter && (key.keysym.mod & KMOD_ALT))) return false;
  if (enter) enter_is_window_key_ = true;
  if (!key.repeat) ToggleFullscreen();
  return true;
}

void SdlPlatform::ToggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Draw();
}

void SdlPlatform::LookedAway() {
  if (!pause_ || paused_ || !running_) return;
  paused_ = true;
  // SDL has let go of the keys held, before it said the focus was lost:
  // their releases reached the game. What it played is saved now, in case
  // the player does not come back.
  if (recorder_) {
    const std::lock_guard lock(recording_);
    recorder_->Flush();
  }
  Draw();
}

void SdlPlatform::Resume() {
  paused_ = false;
  changed_ = true;  // the band goes at once
}

void SdlPlatform::DisplayChanged() {
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) return;
  os::DressFrame(window_);
  if (!desktop_scale_) return;
  const int scale = os::ScaleFactor(window_);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w == scale * kClientWidth && h == scale * kClientHeight) return;
  SDL_SetWindowSize(window_, scale * kClientWidth, scale * kClientHeight);
  Draw();
}

void SdlPlatform::Dispatch(Form& form, const SDL_Event& event) {
  // A watched replay hears its own keys and pad buttons (watch.cpp).
  if (viewer_ && WatchEvent(event)) return;
  switch (event.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_KEYDOWN:  // repeats of a held key are presses too
    case SDL_KEYUP:
      if (WindowKey(event.key)) break;
      if (event.type == SDL_KEYDOWN) {
        Press(form, VirtualKeyCode(event.key.keysym), ShiftState(event.key.keysym.mod));
      } else {
        Release(form, VirtualKeyCode(event.key.keysym), ShiftState(event.key.keysym.mod));
      }
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Draw();
      } else if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
        DisplayChanged();
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                 event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                 event.window.event == SDL_WINDOWEVENT_HIDDEN) {
        LookedAway();
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE &&
                 event.window.windowID == SDL_GetWindowID(window_)) {
        // Closed while a box of ours was open too (both closed at once, as
        // Windows does when a program is told to close): SDL sends no
        // SDL_QUIT while another window is left.
        running_ = false;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // A click on the field, seen again, plays on; it steers nothing.
      if (paused_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)))
        Resume();
      break;
    default:
      if (pads_) {
        PadKeys keys(*this, form);
        pads_->Handle(event, keys);
      }
      break;
  }
}

void SdlPlatform::Tick(Form& form) {
  if (pads_) {
    PadKeys keys(*this, form);
    pads_->BeforeTick(keys);
  }
  if (recorder_) {
    const std::lock_guard lock(recording_);
    recorder_->Tick();
  }
  form.Timer1_Timer();
}

void SdlPlatform::HandleArrived(Form& form) {
  SDL_Event event;
  while (running_ && SDL_PollEvent(&event)) Dispatch(form, event);
  if (running_ && changed_) Draw();
}

int SdlPlatform::Run(Form& form) {
  SDL_ShowWindow(window_);  // returns once the window is mapped
  if (on_mapped_) on_mapped_();
  Draw();
  if (on_first_frame_) on_first_frame_();
  // A replay is watched in a loop of its own (watch.cpp).
  if (viewer_) return Watch(form);
  // Pads once the field shows, as looking for them takes a moment.
  pads_ = std::make_unique<Gamepads>();
  pads_->Start();
  // Milliseconds on the performance counter, for the tick clock.
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 start = SDL_GetPerformanceCounter();
  const auto now_ms = [&] { return (SDL_GetPerformanceCounter() - start) * 1000.0 / frequency; };
  FrameClock clock;
  clock.Due(now_ms());
  while (running_) {
    SDL_Event event;
    if (paused_) {
      // No tick while the game waits: only events, until one resumes it.
      // A pad's buttons are read every 50 ms, as SDL's own wait would read
      // them every millisecond.
      if (pads_ && SDL_NumJoysticks() > 0) {
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) os::WaitForInput(window_, 50000000);
        HandleArrived(form);
      } else if (SDL_WaitEvent(&event)) {
        Dispatch(form, event);
        HandleArrived(form);
      }
      // The clock counts afresh: the time paused owes no ticks.
      if (!paused_) {
        clock.Restart();
        clock.Due(now_ms());
      }
      continue;
    }
    int due = clock.Due(now_ms());
    if (due == 0) {
      // Sleep until the next tick is due, or until an event wakes us; the
      // events that came are handled and, if they changed the picture, drawn
      // before sleeping again. The event wait counts whole milliseconds: wait
      // the whole ones, then sleep off the last fraction, so ticks are on
      // time and nothing spins. With a pad plugged in, SDL's wait would wake
      // every millisecond to read it: wait on the display alone instead, and
      // read the pads with the events it brings and at the tick.
      const double until = clock.UntilNext();
      const int wait_ms = static_cast<int>(until);
      if (pads_ && SDL_NumJoysticks() > 0) {
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
          os::WaitForInput(window_, static_cast<long long>(until * 1000000));
        HandleArrived(form);
      } else if (wait_ms == 0) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(until));
      } else if (SDL_WaitEventTimeout(&event, wait_ms)) {
        Dispatch(form, event);
        HandleArrived(form);
      }
      continue;
    }
    // The ticks that are due, a few at most (the clock's cap), so a stall
    // does not make the game race.
    for (; due > 0 && running_; --due) Tick(form);
    if (running_) Draw();
  }
  pads_.reset();
  if (recorder_) {
    std::string error;
    const std::lock_guard lock(recording_);
    if (!recorder_->Close(error)) {
      std::fprintf(stderr, "pukonbo: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace pukonbo
