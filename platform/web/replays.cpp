#include "platform/web/replays.h"

#include <emscripten/emscripten.h>

#include "platform/i18n.h"

// Implemented in replays_library.js: the page hears that a replay ran out,
// and hands over the bytes of the file it opens, a piece at a time.
extern "C" {
void pk_replay_out();
int pk_replay_bytes(char* to, double at, int n);
}

namespace pukonbo {
namespace {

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

}  // namespace

Replays& PageReplays() {
  static Replays replays;
  return replays;
}

void Replays::Starting(WebPlatform& platform) {
  recorded_ = nullptr;
  if (open_pending_) {
    open_pending_ = false;
    replay_.emplace();
    platform.Record(nullptr);
    platform.ReplayDraws(true);
    return;
  }
  replay_.reset();
  platform.ReplayDraws(false);
  recording_.Text().clear();
  writer_.emplace(recording_);
  writer_->Header();
  platform.Record(&*writer_);
}

void Replays::Loaded(Form1& form, WebPlatform& platform) {
  if (!replay_) {
    recorded_ = &form;
    return;
  }
  replay_->ends.emplace(platform);
  replay_->player.emplace(form, platform.Replayed(), *replay_->ends);
  replay_->player->Add(std::move(opened_));
  opened_ = Script();
}

void Replays::Down(int code, int shift) {
  if (writer_ && !replay_) writer_->Down(code, shift);
}

void Replays::Up(int code, int shift) {
  if (writer_ && !replay_) writer_->Up(code, shift);
}

bool Replays::Tick(Form1& form) {
  if (!replay_) {
    if (writer_) writer_->Tick();
    form.Timer1_Timer();
    return true;
  }
  if (replay_->out) return false;
  if (replay_->player->Step() == Player::Progress::kOut) {
    // Its last frame stays, as the window's --play leaves it.
    replay_->out = true;
    pk_replay_out();
    return false;
  }
  return true;
}

const std::string& Replays::Open(double size) {
  error_.clear();
  opened_ = Script();
  // Refused by its size before anything is read, as on the desktop.
  if (size > static_cast<double>(kLargestScript)) {
    error_ = Tr(ScriptLines::kTooLarge);
  } else {
    OpenedFile file;
    if (!ReadScript(file, opened_, error_)) opened_ = Script();
  }
  open_pending_ = error_.empty();
  return error_;
}

const char* Replays::RecordingText() {
  if (!writer_ || replay_) return "";
  writer_->WriteTicks();
  return recording_.Text().c_str();
}

}  // namespace pukonbo

extern "C" {

// Reads the file the page opens (Module.replays.bytes; size is the file's
// own) with the one script reader, as the window's --play reads it: "" when
// it is a replay (pk_replay_start then plays it in a new game), else why
// not; nothing starts then.
EMSCRIPTEN_KEEPALIVE const char* pk_replay_open(double size) {
  return pukonbo::PageReplays().Open(size).c_str();
}

// 0: a game played here; 1: a replay plays; 2: a replay has run out.
EMSCRIPTEN_KEEPALIVE int pk_replay_state() { return pukonbo::PageReplays().State(); }

// The recording of the game played here so far (or to its end), as a script.
EMSCRIPTEN_KEEPALIVE const char* pk_recording() { return pukonbo::PageReplays().RecordingText(); }

// The recorded game's score so far.
EMSCRIPTEN_KEEPALIVE int pk_recording_score() { return pukonbo::PageReplays().RecordingScore(); }

}  // extern "C"
