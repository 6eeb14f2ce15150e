/*
 * The recording half of HeadlessPlatform: each call stores what it was given in members the tests
 * and the replay tool read back, and once StartLog has been called it also appends one line naming
 * the call, so call order can be checked.
 */
#include "platform/headless/headless.h"

namespace pukonbo {

void HeadlessPlatform::Move(Sprite s, int x, int y) {
  placements_.Move(s, x, y);
  if (logging_) {
    log_.push_back("Move " + std::string(Info(s).name) + " " + std::to_string(x) + " " +
                   std::to_string(y));
  }
}

void HeadlessPlatform::SetPicture(Sprite s, Picture p) {
  placements_.SetPicture(s, p);
  if (logging_) {
    // A picture that LoadedFor cannot trace back to a sprite is logged as "none".
    const auto from = LoadedFor(p);
    log_.push_back("SetPicture " + std::string(Info(s).name) + " " +
                   (from ? std::string(Info(*from).name) : "none"));
  }
}

void HeadlessPlatform::Print(int x, int y, std::string_view text) {
  // Reuses the string's storage, so a tick allocates nothing here; the line
  // is mostly the same as the last one.
  if (!text_) text_.emplace();
  if (*text_ != text) text_->assign(text);
  text_at_ = {x, y};
  ++text_count_;
  if (logging_)
    log_.push_back("Print " + std::to_string(x) + " " + std::to_string(y) + " " + *text_);
}

void HeadlessPlatform::MsgBox(std::string_view text, std::string_view title) {
  box_ = Box{std::string(text), std::string(title)};
  if (logging_) log_.push_back("MsgBox " + std::string(title) + ": " + std::string(text));
}

double HeadlessPlatform::Rnd() {
  // Counted on every call, whichever source answers it.
  ++draws_;
  return script_draws_.Next();
}

}  // namespace pukonbo
