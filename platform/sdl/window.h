// The real window: SDL2 stands in for the form run time. Sprites are drawn
// with the cheapest renderer the display allows (render.h: software where
// there is a framebuffer, else an accelerated one), the score line with
// SDL2_ttf, and a fixed tick clock drives the game. Keys and gamepads reach the game, or a played
// script does instead; a recording sees everything the game gets.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/watch.h"
#include "replay/draws.h"
#include "replay/viewer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
struct SDL_KeyboardEvent;
typedef struct _TTF_Font TTF_Font;

namespace pukonbo {

struct Options;
class Recorder;
class Gamepads;

class SdlPlatform final : public Platform {
 public:
  // Opens the window, hidden, with every sprite and picture, as the command
  // line asks: scale, fullscreen, and a recording or a script to play, which
  // the platform takes over from options. nullptr and a one-line reason in
  // error when that cannot be done (no display, say).
  static std::unique_ptr<SdlPlatform> Open(Options& options, std::string& error);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  void SetBackColor(Rgb colour) override;
  void Move(Sprite s, int x, int y) override;
  Picture PictureOf(Sprite s) const override { return stage_.sprites.PictureOf(s); }
  void SetPicture(Sprite s, Picture p) override;
  void Print(int x, int y, std::string_view text) override;
  void MsgBox(std::string_view text, std::string_view title) override;
  void End() override { running_ = false; }
  void Randomize() override;
  double Rnd() override;

  // The game is about to start: a recording replaces its file now. False
  // and a one-line reason when it cannot.
  bool StartRecording(std::string& error);

  // Shows the window and runs events and ticks until the game ends or the
  // window is closed. Returns the exit status: 0, or 1 when the recording
  // could not be written whole.
  int Run(Form& form);

  // Told once the window is mapped and once its first frame is presented;
  // only the measuring build listens.
  void WatchStart(void (*mapped)(), void (*first_frame)()) {
    on_mapped_ = mapped, on_first_frame_ = first_frame;
  }

 private:
  SdlPlatform();
  bool Create(Options& options, std::string& error);
  void Dispatch(Form& form, const SDL_Event& event);
  // Alt+Enter and F11: true when the key is the window's, never the game's.
  bool WindowKey(const SDL_KeyboardEvent& key);
  void ToggleFullscreen();
  // The window moved to another display: the desktop's factor is chosen
  // again there, and the frame dressed for its screen.
  void DisplayChanged();
  // The field's whole factor in the drawable's pixels.
  int Factor() const;
  // The score line, rendered at the field's factor.
  void RenderText(const std::string& text, int factor);
  // Writes out what the recording holds so far and closes it, from any
  // thread, when the display is lost; the recording takes nothing more.
  static void SaveRecording();
  // Every key press, repeat and release the game hears goes through these.
  void Press(Form& form, int code, int shift);
  void Release(Form& form, int code, int shift);
  void Tick(Form& form);
  // The window is no longer looked at (focus lost, minimised, hidden): a
  // played game waits, its recording saved so far, until the next key,
  // button or click, which only resumes it.
  void LookedAway();
  void Resume();
  // The "Paused" band over the field, drawn over the frame as it stands.
  void DrawPaused(int factor);
  // Handles every event that has arrived, then draws once if they changed the
  // picture, so a key's effect shows now rather than at the next tick.
  void HandleArrived(Form& form);
  // Draws the stage shown: the live game's, or the watched replay's.
  void Draw();
  class PadKeys;

  // A watched replay (watch.cpp): its loop, its keys and pad buttons, its
  // caption and its end.
  int Watch(Form& form);
  // True when event was the viewer's (a key, a pad's button or the pad itself).
  bool WatchEvent(const SDL_Event& event);
  // The viewer was asked to do something: drawn now, its clock from here.
  void Steered();
  void SetCaption();
  void Rebase();
  void AtTheEnd();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  TTF_Font* font_ = nullptr;
  // The pause word's, when it is translated (opened when first drawn).
  TTF_Font* pause_font_ = nullptr;
  // One texture per image and transparency; a picture handle names the
  // sprite it was loaded for, so copies stay distinct pictures.
  std::array<SDL_Texture*, 2 * kImageCount> textures_{};
  std::array<SDL_Texture*, kPictureHandles> texture_of_picture_{};
  Stage stage_;                // what the live game has shown
  std::string text_rendered_;  // the line text_texture_ holds
  SDL_Texture* text_texture_ = nullptr;
  int text_w_ = 0, text_h_ = 0;  // in the drawable's pixels
  int text_factor_ = 0;          // the factor text_texture_ was rendered at
  bool desktop_scale_ = false;   // the factor is the desktop's, not the command line's
  bool running_ = true;
  bool enter_is_window_key_ = false;  // the Enter of Alt+Enter is held
  bool changed_ = false;              // the picture differs from the frame last drawn
  bool pause_ = true;                 // a played game waits while not looked at
  bool paused_ = false;               // it waits now: no tick runs
  // Keys whose press resumed the game (or came while it waited): their
  // repeats and release are not the game's either.
  std::array<bool, 256> swallowed_{};
  SDL_Texture* paused_texture_ = nullptr;
  int paused_w_ = 0, paused_h_ = 0, paused_factor_ = 0;
  void (*on_mapped_)() = nullptr;
  void (*on_first_frame_)() = nullptr;
  ScriptedDraws draws_;
  std::unique_ptr<Recorder> recorder_;
  std::mutex recording_;  // the recorder, against a save from another thread
  // A replay is watched rather than played: the window draws the viewer's
  // stage and the game it was handed is not run; keys and pads steer the
  // viewer alone.
  std::unique_ptr<Viewer> viewer_;
  Watching watching_;
  std::unique_ptr<Gamepads> pads_;
};

}  // namespace pukonbo
