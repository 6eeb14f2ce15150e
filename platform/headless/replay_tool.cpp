#include "platform/headless/replay_tool.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

#include "game/form1.h"
#include "platform/headless/headless.h"
#include "platform/i18n.h"
#include "replay/player.h"
#include "replay/script.h"
#include "replay/state_line.h"

namespace pukonbo {
namespace {

class Tool final : public Player::Listener, public SpriteView {
 public:
  explicit Tool(std::ostream& out)
      : out_(out), form_(platform_), player_(form_, platform_.Draws(), *this) {
    form_.Form_Load();
  }
  Player& player() { return player_; }
  bool Failed() const { return !out_; }

  bool Ended() override {
    if (!platform_.Ended()) return false;
    const auto& box = platform_.MessageBox();
    WriteGameOverLine(player_.Ticks(), box ? box->title : "", box ? box->text : "", line_);
    Print();
    return true;
  }
  void State() override {
    const StateView view{form_, *this, player_.Ticks(), platform_.DrawCount(),
                         platform_.Text() ? &*platform_.Text() : nullptr};
    WriteStateLine(view, line_);
    Print();
  }
  Placement Where(Sprite s) const override {
    const auto at = platform_.Where(s);
    return {at.x, at.y};
  }
  Picture PictureOf(Sprite s) const override { return platform_.PictureOf(s); }

 private:
  void Print() {
    line_ += '\n';
    out_ << line_;
  }

  std::ostream& out_;
  HeadlessPlatform platform_;
  Form1 form_;
  Player player_;
  std::string line_;
};

// The script as it comes: a line typed or piped in is played at once.
class StreamBytes final : public ByteSource {
 public:
  explicit StreamBytes(std::istream& in) : in_(in) {}
  std::size_t Read(char* to, std::size_t n) override {
    const int c = in_.get();  // waits for the next byte
    if (c == std::char_traits<char>::eof()) return 0;
    to[0] = static_cast<char>(c);
    // Then only what has come already.
    const std::streamsize more = in_.readsome(to + 1, static_cast<std::streamsize>(n - 1));
    in_.clear(in_.rdstate() & ~std::ios::eofbit);
    return 1 + static_cast<std::size_t>(more > 0 ? more : 0);
  }

 private:
  std::istream& in_;
};

}  // namespace

int RunReplay(std::istream& in, std::ostream& out, std::ostream& err) {
  Tool tool(out);
  StreamBytes bytes(in);
  ScriptLines lines(bytes);
  ScriptReader reader;
  std::string_view line;
  Command command;
  bool ended = false;
  while (!ended && !tool.Failed() && lines.Next(line)) {
    if (!reader.Read(line, command)) {
      out.flush();
      if (tool.Failed()) break;
      err << reader.Error() << "\n";
      return 2;
    }
    tool.player().Add(std::move(command));
    Player::Progress progress;
    do {
      progress = tool.player().Step();
    } while (progress == Player::Progress::kTicked && !tool.Failed());
    ended = progress == Player::Progress::kEnded;
  }
  out.flush();
  if (lines.TooLarge() && !tool.Failed()) {
    err << "pukonbo-replay: " << Tr(ScriptLines::kTooLarge) << "\n";
    return 2;
  }
  if (tool.Failed()) {
    // A full disk or a closed pipe: the output is incomplete, and says so.
    const int error = errno;
    err << "pukonbo-replay: "
        << (error ? Tr("cannot write the output: %s", {std::strerror(error)})
                  : Tr("cannot write the output"))
        << "\n";
    return 1;
  }
  return 0;
}

}  // namespace pukonbo
