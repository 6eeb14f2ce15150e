#include "platform/web/replays.h"

#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "replay/player.h"
#include "replay/record.h"
#include "replay/script.h"

// Implemented in replays_library.js: the page hears that a replay ran out,
// and hands over the bytes of the file it opens, a piece at a time.
extern "C" {
void pk_replay_out();
int pk_replay_bytes(char* to, double at, int n);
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

// The file the page opens, as the script reader takes its bytes.
class OpenedFile final : public ByteSource {
 public:
  std::size_t Read(char* to, std::size_t n) override {
    const int got = pk_replay_bytes(to, at_, static_cast<int>(n));
    at_ += got;
    return static_cast<std::size_t>(got);
  }

 private:
  double at_ = 0;
};

// A replay being played: its commands, all read before it started.
struct Replay {
  std::optional<Ends> ends;
  std::optional<Player> player;
  bool out = false;
};

Recording recording;
std::optional<RecordingWriter> writer;
Form1* recorded = nullptr;  // the game the recording is of
Script opened;              // the replay the page has just opened, once read
bool open_pending = false;
std::optional<Replay> replay;

}  // namespace

void Starting(WebPlatform& platform) {
  recorded = nullptr;
  if (open_pending) {
    open_pending = false;
    replay.emplace();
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
  replay->player->Add(std::move(opened));
  opened = Script();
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

// Reads the file the page opens (Module.replays.bytes; size is the file's
// own) with the one script reader, as the window's --play reads it: "" when
// it is a replay (pk_replay_start then plays it in a new game), else why
// not; nothing starts then.
EMSCRIPTEN_KEEPALIVE const char* pk_replay_open(double size) {
  static std::string error;
  error.clear();
  opened = pukonbo::Script();
  // Refused by its size before anything is read, as on the desktop.
  if (size > static_cast<double>(pukonbo::kLargestScript)) {
    error = pukonbo::ScriptLines::kTooLarge;
  } else {
    OpenedFile file;
    if (!pukonbo::ReadScript(file, opened, error)) opened = pukonbo::Script();
  }
  open_pending = error.empty();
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
