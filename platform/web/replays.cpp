#include "platform/web/replays.h"

#include <emscripten/emscripten.h>

#include "platform/i18n.h"

// Implemented in replays_library.js: the page hands over the bytes of the
// file or link it opens, a piece at a time.
extern "C" int pk_replay_bytes(char* to, double at, int n);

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
  recording_.Text().clear();
  writer_.emplace(recording_);
  writer_->Header();
  platform.Record(&*writer_);
}

void Replays::Down(int code, int shift) {
  if (writer_) writer_->Down(code, shift);
}

void Replays::Up(int code, int shift) {
  if (writer_) writer_->Up(code, shift);
}

void Replays::Tick(Form1& form) {
  if (writer_) writer_->Tick();
  form.Timer1_Timer();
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
  return error_;
}

const char* Replays::RecordingText() {
  if (!writer_) return "";
  writer_->WriteTicks();
  return recording_.Text().c_str();
}

}  // namespace pukonbo

extern "C" {

// Reads the bytes the page opens (Module.replays.bytes; size is the file's
// own) with the one script reader, as the window's --play reads it: "" when
// they are a replay (pk_view_open then watches it), else why not.
EMSCRIPTEN_KEEPALIVE const char* pk_replay_open(double size) {
  return pukonbo::PageReplays().Open(size).c_str();
}

// The recording of the game played here so far (or to its end), as a script.
EMSCRIPTEN_KEEPALIVE const char* pk_recording() { return pukonbo::PageReplays().RecordingText(); }

// The recorded game's score so far.
EMSCRIPTEN_KEEPALIVE int pk_recording_score() { return pukonbo::PageReplays().RecordingScore(); }

}  // extern "C"
