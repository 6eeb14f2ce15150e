#include "platform/headless/replay_tool.h"

#include <cerrno>
#include <cstring>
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

class Tool final : public Player::Listener {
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
    const StateView view{form_, platform_.Sprites(), player_.Ticks(), platform_.DrawCount(),
                         platform_.Text() ? &*platform_.Text() : nullptr};
    WriteStateLine(view, line_);
    Print();
  }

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

}  // namespace

int RunReplay(ByteSource& in, std::ostream& out, std::ostream& err) {
  Tool tool(out);
  // The one reader, as --play and the page read a replay: each command is
  // played as it comes, so a script without a tick gives the start state.
  ScriptInput input(in);
  Command command;
  bool ended = false;
  while (!ended && !tool.Failed() && input.Next(command)) {
    tool.player().Add(command, input.Line());
    Player::Progress progress;
    do {
      progress = tool.player().Step();
    } while (progress == Player::Progress::kTicked && !tool.Failed());
    ended = progress == Player::Progress::kEnded;
  }
  out.flush();
  if (!ended && !input.Error().empty() && !tool.Failed()) {
    // "line N: reason" as it stands; a refusal of the whole script names the tool.
    const std::string& error = input.Error();
    const bool whole = error == Tr(ScriptInput::kBinary) || error == Tr(ScriptLines::kTooLarge);
    err << (whole ? "pukonbo-replay: " : "") << error << "\n";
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
