// The command line, GNU style: long options, "--name=value" or "--name
// value", any unambiguous prefix of a name, "--" to end the options.
#include "platform/sdl/options.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "generated/version.h"

namespace pukonbo {
namespace {

enum Option { kScale, kFullscreen, kRecord, kPlay, kHelp, kVersion, kOptionCount };
constexpr std::string_view kNames[kOptionCount] = {"scale", "fullscreen", "record",
                                                   "play",  "help",       "version"};
constexpr bool kTakesValue[kOptionCount] = {true, false, true, true, false, false};

constexpr char kUsage[] =
    "Usage: pukonbo [OPTION]...\n"
    "A bus climbs the town toward the terminal while two masked men hunt it;\n"
    "defend it with a banana.\n"
    "\n"
    "  --scale N        draw the window N times larger, N a whole number from 1\n"
    "                   to 8 (default: the desktop's own scale); a factor too\n"
    "                   large for the screen falls back to the largest that fits\n"
    "  --fullscreen     start in fullscreen\n"
    "  --record FILE    write the game to FILE while it is played, as a replay\n"
    "                   script; an existing FILE is replaced once the game starts\n"
    "  --play FILE      play a recorded game or replay script from FILE in the\n"
    "                   window; the keyboard and gamepad do not steer it\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Keys:\n"
    "  arrow keys       walk the hero; hold one before a crossing to turn there\n"
    "  Z                drop the banana one step ahead of the hero\n"
    "  Alt+Enter, F11   switch fullscreen on and off\n"
    "  Enter            close the GAME OVER box\n"
    "\n"
    "Gamepad: the D-pad or the left stick walks the hero, and a held direction\n"
    "repeats like a held key; the south button (A, Cross) drops the banana and\n"
    "closes the GAME OVER box.\n"
    "\n"
    "pukonbo-replay FILE plays a recording without a window and prints the\n"
    "state of the game; see the manual page, pukonbo(6).\n";

// A fault of the command line: one line naming it, then where to look.
int Fault(const std::string& line) {
  std::fprintf(stderr, "pukonbo: %s\nTry 'pukonbo --help' for more information.\n", line.c_str());
  return 2;
}

// Text for stdout, and status 1 if it could not be written (a closed pipe).
int Say(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("pukonbo: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<int> ReadOptions(int argc, char** argv, Options& options) {
  std::string record, play;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      if (i + 1 < argc) return Fault("unexpected argument '" + std::string(argv[i + 1]) + "'");
      break;
    }
    if (arg.size() < 3 || !arg.starts_with("--")) {
      if (arg.size() > 1 && arg.starts_with("-"))
        return Fault("unknown option '" + std::string(arg) + "'");
      return Fault("unexpected argument '" + std::string(arg) + "'");
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name =
        arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    int found = -1, matches = 0;
    for (int k = 0; k < kOptionCount; ++k) {
      if (name == kNames[k]) {
        found = k, matches = 1;
        break;
      }
      if (!name.empty() && kNames[k].starts_with(name)) found = k, ++matches;
    }
    if (matches == 0) return Fault("unknown option '--" + std::string(name) + "'");
    if (matches > 1) return Fault("option '--" + std::string(name) + "' is ambiguous");
    const std::string option = "--" + std::string(kNames[found]);
    std::string value;
    if (equals != std::string_view::npos) {
      if (!kTakesValue[found]) return Fault("option '" + option + "' takes no value");
      value = arg.substr(equals + 1);
    } else if (kTakesValue[found]) {
      // "--record --play x" is a forgotten value, not a file named "--play".
      if (i + 1 >= argc || std::string_view(argv[i + 1]).starts_with("--"))
        return Fault("option '" + option + "' needs a value");
      value = argv[++i];
    }
    switch (found) {
      case kHelp:
        return Say(kUsage);
      case kVersion:
        return Say("pukonbo " PUKONBO_VERSION "\n");
      case kScale:
        if (value.size() != 1 || value[0] < '1' || value[0] > '8')
          return Fault("--scale takes a whole number from 1 to 8, not '" + value + "'");
        options.scale = value[0] - '0';
        break;
      case kFullscreen:
        options.fullscreen = true;
        break;
      case kRecord:
      case kPlay:
        if (value.empty()) return Fault("option '" + option + "' needs a file name");
        (found == kRecord ? record : play) = value;
        break;
    }
  }
  if (!record.empty() && !play.empty()) return Fault("--record and --play cannot be used together");

  std::string error;
  if (!play.empty()) {
    options.play.emplace();
    if (!LoadScript(play, *options.play, error)) {
      std::fprintf(stderr, "pukonbo: %s\n", error.c_str());
      return 2;
    }
  }
  if (!record.empty()) {
    options.record = std::make_unique<Recorder>();
    if (!options.record->Open(record, error)) {
      std::fprintf(stderr, "pukonbo: %s\n", error.c_str());
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace pukonbo
