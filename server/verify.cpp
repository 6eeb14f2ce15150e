// Every call the server makes into replay/ and the headless platform lives
// here, behind VerifyReplay.
#include "server/verify.h"

#include <vector>

#include "game/form1.h"
#include "platform/headless/headless.h"
#include "replay/player.h"
#include "replay/script.h"
#include "replay/state_line.h"
#include "replay/text.h"

namespace pukonbo::server {
namespace {

// Lets the Player ask the headless platform whether the game has ended.
class Ending final : public Player::Listener {
 public:
  explicit Ending(const HeadlessPlatform& platform) : platform_(platform) {}
  bool Ended() override { return platform_.Ended(); }

 private:
  const HeadlessPlatform& platform_;
};

Verdict Refuse(std::string words) {
  Verdict v;
  v.error = std::move(words);
  return v;
}

}  // namespace

Verdict VerifyReplay(std::string_view script, std::uint32_t seed, long long max_ticks) {
  TextBytes bytes(script);
  Script commands;
  std::string error;
  if (!ReadScript(bytes, commands, error)) return Refuse(error);

  // The seed first, once, and the ticket's; the draws are the server's alone.
  long long ticks = 0;
  bool seeded = false;
  // The walk consumes a copy, so commands stays whole for the replay below.
  Script looked_at = commands;
  for (Command c; looked_at.Take(c);) {
    switch (c.kind) {
      case Command::Kind::kDraws:
        return Refuse("the replay has draws of its own");
      case Command::Kind::kSeed:
        // A seed is allowed only once and only before any tick has been counted.
        if (seeded || ticks > 0) return Refuse("the replay is seeded more than once or late");
        if (c.number != seed) return Refuse("the replay's seed is not the ticket's");
        seeded = true;
        break;
      case Command::Kind::kTick:
        // Counted before anything is played: a replay longer than the time
        // since its ticket is refused without running it.
        ticks += static_cast<long long>(c.number > static_cast<std::uint64_t>(max_ticks) + 1
                                            ? static_cast<std::uint64_t>(max_ticks) + 1
                                            : c.number);
        if (ticks > max_ticks) return Refuse("the replay was played faster than real time");
        break;
      default:
        break;
    }
  }
  if (!seeded) return Refuse("the replay has no seed");

  HeadlessPlatform platform;
  Form1 form(platform);
  Ending ending(platform);
  Player player(form, platform.Draws(), ending);
  form.Form_Load();
  player.Add(std::move(commands));
  Player::Progress progress;
  // Steps until Step returns anything other than kTicked; of those results, only kEnded goes on.
  do {
    progress = player.Step();
  } while (progress == Player::Progress::kTicked);
  if (progress != Player::Progress::kEnded) return Refuse("the replay ends before GAME OVER");
  // The game ended at player.Ticks(), so any ticks the script counted beyond that were meant to be
  // played after GAME OVER.
  if (player.Ticks() != ticks) return Refuse("the replay goes on after GAME OVER");
  const auto& box = platform.MessageBox();
  if (!box || box->title != "GAME OVER") return Refuse("the replay does not end in GAME OVER");
  Verdict v;
  v.ok = true;
  // The score and ticks come from the replayed game, never from the client.
  v.score = form.Score;
  v.ticks = ticks;
  return v;
}

std::size_t NextCharacter(std::string_view s, char32_t& c) { return DecodeUtf8(s, c); }

void AppendJsonText(std::string_view s, std::string& out) { AppendJsonString(s, out); }

}  // namespace pukonbo::server
