#include "platform/web/replays.h"

#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <string_view>

#include "replay/player.h"
#include "replay/record.h"
#include "replay/script.h"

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

// A replay being played: its text is read a line at a time as the player
// needs it (all of it was read once before it started, so no line is bad).
struct Replay {
  std::string text;
  std::size_t next = 0;  // where its next line starts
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

// Splits text into its lines, the last one with or without its end of line.
template <typename F>
bool Lines(std::string_view text, std::size_t& next, F&& each) {
  while (next < text.size()) {
    const std::size_t end = text.find('\n', next);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    const std::string_view line = text.substr(next, stop - next);
    next = stop == text.size() ? stop : stop + 1;
    if (!each(line)) return false;
  }
  return true;
}

// Hands the player the script up to and including its next tick.
void Feed(Replay& r) {
  if (r.player->MidTick()) return;
  ScriptReader reader;  // its lines were all read once: none is bad
  bool ticked = false;
  Lines(r.text, r.next, [&](std::string_view line) {
    Command c;
    reader.Read(line, c);
    if (c.kind == Command::Kind::kNothing) return true;
    ticked = c.kind == Command::Kind::kTick;
    r.player->Add(std::move(c));
    return !ticked;
  });
}

// Reads a whole opened file once: "" when it is a replay, else why not.
std::string Check(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return "not a replay: it holds binary data";
  ScriptReader reader;
  bool ticks = false;
  std::size_t next = 0;
  const bool good = Lines(text, next, [&](std::string_view line) {
    Command c;
    if (!reader.Read(line, c)) return false;
    ticks = ticks || c.kind == Command::Kind::kTick;
    return true;
  });
  if (!good) return reader.Error();
  if (!ticks) return "not a replay: it has no tick to play";
  return "";
}

}  // namespace

void Starting(WebPlatform& platform) {
  recorded = nullptr;
  if (open_pending) {
    open_pending = false;
    replay.emplace();
    replay->text = std::move(opened);
    opened = std::string();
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

// Reads the size bytes of the file the page opens (Module.replays.bytes),
// whole, with the one script reader: "" when it is a replay (pk_replay_start
// then plays it in a new game), else the reason, "line N: reason" for a bad
// line; nothing starts then.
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
