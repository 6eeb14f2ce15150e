// The viewer's seeks against straight play: wherever a run of seeks, steps
// and jumps lands, the state line and everything shown are those of the
// headless platform played straight to that tick.
#include "replay/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/form1.h"
#include "platform/headless/headless.h"
#include "replay/player.h"
#include "replay/script.h"
#include "replay/state_line.h"
#include "tests/script_text.h"

namespace pukonbo {
namespace {

// What one tick shows, kept from straight play: the state line text and the stage (sprites, back
// colour, text and where it sits, and any message box). The viewer's own line and stage are
// compared against it.
struct Shown {
  std::string state_line;
  Stage stage;
};

// The game played straight through on the headless platform, as
// pukonbo-replay plays it; what it shows is kept at the ticks asked for,
// and at the end (after any commands past the last tick).
class StraightPlay final : public Player::Listener {
 public:
  // The loop looks before it steps, so tick 0 is caught before the first Step, and the tick
  // reached by the last Step is still looked at. Play stops as soon as Step reports anything but
  // kTicked.
  std::map<long long, Shown> Play(Script script, const std::set<long long>& ticks, long long end) {
    std::map<long long, Shown> shown;
    Form1 form(platform_);
    form.Form_Load();
    Player player(form, platform_.Draws(), *this);
    player.Add(std::move(script));
    Player::Progress progress = Player::Progress::kTicked;
    for (;;) {
      // The end is looked at only once, after the loop, so what it keeps includes any commands
      // that follow the last tick.
      if (ticks.count(player.Ticks()) && player.Ticks() != end)
        shown[player.Ticks()] = Look(form, player.Ticks());
      if (progress != Player::Progress::kTicked) break;
      progress = player.Step();
    }
    // Straight play must stop exactly at the viewer's total, or the two would be compared at
    // different ticks.
    EXPECT_EQ(player.Ticks(), end);
    shown[end] = Look(form, end);
    return shown;
  }
  // The Player's question of whether the game has ended is answered by the headless platform.
  bool Ended() override { return platform_.Ended(); }

 private:
  // The state line gets a null text pointer when the platform shows no text. The box is set only
  // when a message box is up, so a box that has a value is what expect_at reads as game over.
  Shown Look(const Form1& form, long long tick) {
    Shown s;
    WriteStateLine({form, platform_.Sprites(), tick, platform_.DrawCount(),
                    platform_.Text() ? &*platform_.Text() : nullptr},
                   s.state_line);
    s.stage.sprites = platform_.Sprites();
    s.stage.back_colour = platform_.BackColour();
    s.stage.text = platform_.Text();
    s.stage.text_x = platform_.TextAt().x;
    s.stage.text_y = platform_.TextAt().y;
    if (platform_.MessageBox())
      s.stage.box = Stage::Box{platform_.MessageBox()->title, platform_.MessageBox()->text};
    return s;
  }

  HeadlessPlatform platform_;
};

// A seeded game with a keyboard that mashes, as a recording would hold it;
// with no seed, nothing random fires and the game never ends.
std::string MashedGame(unsigned seed, bool seeded, int ticks, bool keys_after) {
  // Seeding with the argument makes each script the same on every run.
  std::mt19937 random(seed);
  std::ostringstream script;
  if (seeded) script << "seed " << seed << "\n";
  // 90 is listed twice, so it is drawn twice as often as each other key.
  static constexpr int kKeys[] = {37, 38, 39, 40, 90, 90};
  for (int t = 0; t < ticks; ++t) {
    // About one tick in eight gets a key event, and two of those three draws press rather than
    // release.
    if (random() % 8 == 0) {
      script << (random() % 3 ? "down " : "up ") << kKeys[random() % std::size(kKeys)] << "\n";
    }
    script << "tick\n";
  }
  // These keys come after the last tick, so the end state differs from the state at the last tick
  // itself.
  if (keys_after) script << "down 40\ndown 90\n";
  return script.str();
}

// The file is read in binary, so its bytes reach the script reader unchanged.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Case {
  std::string name, script;
};
// Test output names a case by its name rather than dumping its whole script.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const auto& entry : std::filesystem::directory_iterator(REPLAYS_DIR)) {
    const auto& path = entry.path();
    // The golden replays that play; the ones with a status are refused.
    if (path.extension() != ".script") continue;
    // A script that has a .status file beside it is skipped.
    if (std::filesystem::exists(std::filesystem::path(path).replace_extension(".status"))) continue;
    cases.push_back({path.stem().string(), FileText(path)});
  }
  // The directory's order is unspecified, so the scripts are sorted to keep the case order, and
  // with it each case's moves, stable.
  std::sort(cases.begin(), cases.end(), [](auto& a, auto& b) { return a.name < b.name; });
  cases.push_back({"seeded_to_game_over", MashedGame(11, true, 20000, false)});
  cases.push_back({"seeded_keys_after_last_tick", MashedGame(5, true, 60, true)});
  // Long enough that the snapshots thin out twice.
  cases.push_back({"unseeded_long", MashedGame(3, false, 70000, true)});
  return cases;
}

class ViewerSeek : public testing::TestWithParam<Case> {};

TEST_P(ViewerSeek, LandsWhereStraightPlayIs) {
  Script script;
  std::string error;
  ASSERT_TRUE(ReadText(GetParam().script, script, error)) << error;
  const auto viewer = Viewer::Open(script, error);
  ASSERT_TRUE(viewer) << error;
  const long long total = viewer->Total();
  ASSERT_GT(total, 0);
  EXPECT_EQ(viewer->Tick(), 0);

  // The moves, and the tick each lands on.
  enum Move { kSeek, kForward, kBack, kStart, kEnd, kJump };
  // Seeding with the total makes each case's 300 moves reproducible.
  std::mt19937 random(total);
  std::vector<std::pair<Move, long long>> moves;  // a move and its argument
  std::vector<long long> lands;
  long long at = 0;
  for (int n = 0; n < 300; ++n) {
    const Move move = static_cast<Move>(random() % 6);
    long long arg = 0;
    switch (move) {
      case kSeek:
        // The seek target is in [0, total]; with a total of 100, random() % 101 gives 0 through
        // 100.
        arg = static_cast<long long>(random() % (total + 1)), at = arg;
        break;
      case kForward:
        at = std::min(at + 1, total);
        break;
      case kBack:
        at = std::max(at - 1, 0LL);
        break;
      case kStart:
        at = 0;
        break;
      case kEnd:
        at = total;
        break;
      case kJump: {
        static constexpr long long kJumps[] = {-640, -320, 320, 640};
        arg = kJumps[random() % 4];
        // The clamp follows what Seek is expected to do: from tick 100, a jump of -320 lands at 0.
        at = std::clamp(at + arg, 0LL, total);
        break;
      }
    }
    moves.emplace_back(move, arg);
    lands.push_back(at);
  }
  // Duplicate landing ticks collapse in the set, and tick 0 is added for the check at open.
  // Straight play then runs once for all of them.
  std::set<long long> wanted(lands.begin(), lands.end());
  wanted.insert(0);
  const auto straight = StraightPlay().Play(script, wanted, total);

  auto expect_at = [&](long long tick, const char* move) {
    SCOPED_TRACE(std::string(move) + " to tick " + std::to_string(tick) + " of " +
                 std::to_string(total));
    // The tick is asserted first, because straight.at would throw for a tick that was never
    // recorded.
    ASSERT_EQ(viewer->Tick(), tick);
    std::string line;
    viewer->WriteStateLine(line);
    const Shown& expected = straight.at(tick);
    EXPECT_EQ(line, expected.state_line);
    EXPECT_TRUE(viewer->Shown() == expected.stage);
    EXPECT_EQ(viewer->GameOver(), expected.stage.box.has_value());
  };
  expect_at(0, "open");
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const auto [move, arg] = moves[i];
    static constexpr const char* kNames[] = {"seek",     "step forward", "step back",
                                             "to start", "to end",       "jump"};
    switch (move) {
      case kSeek:
        viewer->Seek(arg);
        break;
      case kForward:
        viewer->StepForward();
        break;
      case kBack:
        viewer->StepBack();
        break;
      case kStart:
        viewer->ToStart();
        break;
      case kEnd:
        viewer->ToEnd();
        break;
      case kJump:
        // The target passed is unclamped, so Seek itself must clamp; from tick 100 this asks
        // Seek(-220).
        viewer->Seek(viewer->Tick() + arg);
        break;
    }
    expect_at(lands[i], kNames[move]);
    // Stopping at the first failure keeps one wrong landing from flooding the log with failures in
    // every later move.
    if (HasFatalFailure() || HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Replays, ViewerSeek, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Viewer, EndsOnGameOverAsPlayedThrough) {
  Script script;
  std::string error;
  ASSERT_TRUE(ReadText(MashedGame(11, true, 20000, false), script, error)) << error;
  const auto viewer = Viewer::Open(script, error);
  ASSERT_TRUE(viewer) << error;
  // This is the same seeded script that plays to game over in the cases above, so its end must
  // show the GAME OVER box.
  viewer->ToEnd();
  ASSERT_TRUE(viewer->Shown().box);
  EXPECT_EQ(viewer->Shown().box->title, "GAME OVER");
  EXPECT_EQ(viewer->Shown().box->text, "SCORE" + Str(viewer->Game().Score));
  // One step back from the end shows no box, so game over is a state of the final tick only.
  viewer->StepBack();
  EXPECT_FALSE(viewer->Shown().box);
  EXPECT_FALSE(viewer->GameOver());
}

TEST(Viewer, KeepsBoundedSnapshotsAndRefusesAReplayLongerThanADay) {
  Script script;
  std::string error;
  // 23 hours and 59 minutes of ticks opens, in at most 256 snapshots.
  ASSERT_TRUE(ReadText("tick " + std::to_string((24LL * 60 - 1) * 60 * 64) + "\n", script, error))
      << error;
  auto viewer = Viewer::Open(script, error);
  ASSERT_TRUE(viewer) << error;
  // Even at that length the viewer keeps no more than 256 snapshots.
  EXPECT_LE(viewer->Snapshots(), 256u);
  EXPECT_EQ(viewer->Total(), (24LL * 60 - 1) * 60 * 64);
  // A day and a tick does not.
  Script longer;
  // 24·60·60·64+1 = 5,529,601 ticks, one past the limit.
  ASSERT_TRUE(ReadText("tick " + std::to_string(24LL * 60 * 60 * 64 + 1) + "\n", longer, error))
      << error;
  EXPECT_FALSE(Viewer::Open(longer, error));
  EXPECT_EQ(error, "too long to watch: it plays for more than 24 hours");
}

}  // namespace
}  // namespace pukonbo
