#include "platform/web/replays.h"

#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/web/commands.h"
#include "replay/player.h"
#include "replay/record.h"

// Implemented in replays_library.js: the page hears that a replay ran out,
// and copies the bytes of the file it opens to where they are read.
extern "C" {
void pk_replay_out();
void pk_replay_bytes(char* to);
}

namespace pukonbo::replays {
namespace {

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

// A replay being played: its commands, as the reader module wrote them
// (all read once before it started, so none is bad), taken a tick at a time.
struct Replay {
  std::string bytes;
  std::optional<commands::Reader> commands;
  std::optional<Ends> ends;
  std::optional<Player> player;
  bool out = false;
};

Recording recording;
std::optional<RecordingWriter> writer;
Form1* recorded = nullptr;  // the game the recording is of
std::string opened;         // the replay the page has just opened, once read
bool open_pending = false;
std::optional<Replay> replay;

// Hands the player the script up to and including its next tick.
void Feed(Replay& r) {
  if (r.player->MidTick()) return;
  Command c;
  while (r.commands->Next(c)) {
    const bool ticked = c.kind == Command::Kind::kTick;
    r.player->Add(std::move(c));
    if (ticked) return;
  }
}

// Checks that bytes are commands in this build's form: "" or why not.
std::string Check(std::string_view bytes) {
  const char* stale = "the replay reader is not this page's: reload the page";
  if (bytes.empty() || bytes[0] != commands::kFormat) return stale;
  commands::Reader reader(bytes.substr(1));
  Command c;
  while (reader.Next(c)) {
  }
  return reader.Bad() ? stale : "";
}

}  // namespace

void Starting(WebPlatform& platform) {
  recorded = nullptr;
  if (open_pending) {
    open_pending = false;
    replay.emplace();
    replay->bytes = std::move(opened);
    opened = std::string();
    replay->commands.emplace(std::string_view(replay->bytes).substr(1));
    platform.Record(nullptr);
    platform.ReplayDraws(true);
    return;
  }
  replay.reset();
  platform.ReplayDraws(false);
  recording.Text().clear();
  writer.emplace(recording);
  writer->Header();
  platform.Record(&*writer);
}

void Loaded(Form1& form, WebPlatform& platform) {
  if (!replay) {
    recorded = &form;
    return;
  }
  replay->ends.emplace(platform);
  replay->player.emplace(form, platform.Replayed(), *replay->ends);
}

bool Playing() { return replay.has_value(); }

void Down(int code, int shift) {
  if (writer && !replay) writer->Down(code, shift);
}

void Up(int code, int shift) {
  if (writer && !replay) writer->Up(code, shift);
}

bool Tick(Form1& form) {
  if (!replay) {
    if (writer) writer->Tick();
    form.Timer1_Timer();
    return true;
  }
  if (replay->out) return false;
  Feed(*replay);
  if (replay->player->Step() == Player::Progress::kOut) {
    // Its last frame stays, as the window's --play leaves it.
    replay->out = true;
    pk_replay_out();
    return false;
  }
  return true;
}

}  // namespace pukonbo::replays

using namespace pukonbo::replays;

extern "C" {

// Takes the size bytes of commands (Module.replays.bytes) that the reader
// module made of the file the page opens: "" when they are this build's
// (pk_replay_start then plays them in a new game), else why not; nothing
// starts then.
EMSCRIPTEN_KEEPALIVE const char* pk_replay_open(int size) {
  static std::string error;
  opened.assign(static_cast<std::size_t>(size), '\0');
  pk_replay_bytes(opened.data());
  error = Check(opened);
  open_pending = error.empty();
  if (!open_pending) opened = std::string();
  return error.c_str();
}

// 0: a game played here; 1: a replay plays; 2: a replay has run out.
EMSCRIPTEN_KEEPALIVE int pk_replay_state() { return !replay ? 0 : replay->out ? 2 : 1; }

// The recording of the game played here so far (or to its end), as a script.
EMSCRIPTEN_KEEPALIVE const char* pk_recording() {
  if (!writer || replay) return "";
  writer->WriteTicks();
  return recording.Text().c_str();
}

// The recorded game's score so far.
EMSCRIPTEN_KEEPALIVE int pk_recording_score() { return recorded ? recorded->Score : 0; }

}  // extern "C"
