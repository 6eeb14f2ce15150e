#include "platform/file/recorder.h"

#include <cstring>
#include <string>

#include "platform/i18n.h"
#include "platform/platform.h"
#include "replay/text.h"

namespace pukonbo {
namespace {

// A second of play: the most a crash can lose.
constexpr int kFlushEvery = kTicksPerSecond;

std::string Reason(const std::string& path, int error) {
  return Tr("cannot write the recording %s: %s", {Printable(path), std::strerror(error)});
}

}  // namespace

Recorder::~Recorder() {
  std::string ignored;
  Close(ignored);
}

bool Recorder::Open(const std::string& path, std::string& error) {
  path_ = path;
  if (const int reason = file_.Check(path)) {
    error = Reason(path, reason);
    return false;
  }
  return true;
}

bool Recorder::Start(std::string& error) {
  if (const int reason = file_.Create()) {
    error = Reason(path_, reason);
    return false;
  }
  open_ = true;
  lines_.Header();
  Flush();
  if (failure_ == 0) return true;
  file_.Close();  // and the new file with it
  open_ = false;
  error = Reason(path_, failure_);
  return false;
}

void Recorder::Seed(std::uint32_t n) { lines_.Seed(n); }

void Recorder::Tick() {
  lines_.Tick();
  if (!committed_) {
    // The file plays now (its header, the seed, a tick): only now does the
    // old recording give way, so a game killed before keeps it whole.
    Flush();
    committed_ = true;
    if (failure_ == 0) {
      if (const int reason = file_.Commit()) Failed(reason);
    }
    return;
  }
  if (++ticks_since_flush_ >= kFlushEvery) Flush();
}

// After a failed write nothing more is written: a disk that has room again
// must not leave a gap in the middle of the game. Every line is far shorter
// than the buffer.
void Recorder::Write(const char* text, std::size_t n) {
  if (!open_ || failure_ != 0) return;
  if (buffered_ + n > sizeof buffer_) Drain();
  if (failure_ != 0) return;
  std::memcpy(buffer_ + buffered_, text, n);
  buffered_ += n;
}

void Recorder::Drain() {
  std::size_t done = 0;
  const int error = buffered_ == 0 ? 0 : file_.Write(buffer_, buffered_, done);
  if (error != 0) {
    // Part of it may have reached the file: cut back to its last whole
    // line, so that what is kept still plays.
    std::size_t whole = done;
    while (whole > 0 && buffer_[whole - 1] != '\n') --whole;
    saved_ += whole;
    if (whole != done) file_.CutTo(saved_);
    Failed(error);
  } else {
    saved_ += buffered_;
  }
  buffered_ = 0;
}

void Recorder::Flush() {
  ticks_since_flush_ = 0;
  if (!open_ || failure_ != 0) return;
  lines_.WriteTicks();
  Drain();
}

bool Recorder::Close(std::string& error) {
  if (!open_) return true;
  Flush();
  open_ = false;
  if (const int reason = file_.Close()) Failed(reason);
  if (failure_ == 0) return true;
  error = Tr("the recording %s is incomplete: %s", {Printable(path_), std::strerror(failure_)});
  return false;
}

void Recorder::Failed(int error) {
  if (failure_ == 0) failure_ = error;
}

}  // namespace pukonbo
