// The command line, GNU style, read by getopt_long (glibc, the BSDs and
// mingw-w64 all have it): long options, "--name=value" or "--name value",
// any unambiguous prefix of a name, "--" to end the options.
#include "platform/sdl/options.h"

#include <getopt.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "generated/version.h"
#include "platform/i18n.h"
#include "replay/text.h"

namespace pukonbo {
namespace {

// getopt_long's codes for the options: past every character, so that a code
// never reads as a short option.
enum Option {
  // The codes after kScale count up from 257 in this order. The '?' case below takes any optopt at
  // or above kScale to be one of these.
  kScale = 256,
  kFullscreen,
  kNoPause,
  kRecord,
  kPlay,
  kHelp,
  kVersion,
  kFrom,
  kSpeed,
  kPaused
};
// The closing all-null entry marks the end for getopt_long, and each val is the code it returns
// for that name.
constexpr option kOptions[] = {
    {"scale", required_argument, nullptr, kScale},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"no-pause", no_argument, nullptr, kNoPause},
    {"record", required_argument, nullptr, kRecord},
    {"play", required_argument, nullptr, kPlay},
    {"from", required_argument, nullptr, kFrom},
    {"speed", required_argument, nullptr, kSpeed},
    {"paused", no_argument, nullptr, kPaused},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// The option's name for messages, found by its code; a code not in the table, such as 0, gives an
// empty string.
std::string NameOf(int code) {
  for (const option& o : kOptions) {
    if (o.name && o.val == code) return std::string("--") + o.name;
  }
  return "";
}

// N_ only marks the text for translation; Tr(kUsage) translates it when --help is read.
constexpr char kUsage[] =
    // TRANSLATORS: keep each line within 80 columns (a Japanese letter counts two).
    // xgettext:no-c-format
    N_("Usage: pukonbo [OPTION]...\n"
       "A bus climbs the town toward the terminal while two masked men hunt it;\n"
       "defend it with a banana.\n"
       "\n"
       "  --scale N        draw the window N times larger, N a whole number from 1\n"
       "                   to 8 (default: the desktop's own scale); a factor too\n"
       "                   large for the screen falls back to the largest that fits\n"
       "  --fullscreen     start in fullscreen\n"
       "  --no-pause       play on while the window is not looked at (by default\n"
       "                   the game waits, and the next key plays on)\n"
       "  --record FILE    write the game to FILE while it is played, as a replay\n"
       "                   script; an existing FILE is replaced once the game starts\n"
       "  --play FILE|LINK watch a recorded game or replay script from FILE, or a\n"
       "                   replay link (#r=...), in the window, like a video: the\n"
       "                   keys below steer the replay, never a game\n"
       "  --from TICK      with --play: start at that tick (64 a second)\n"
       "  --speed X        with --play: 1/4, 1/2, 1, 2, 4 or 8 times as fast\n"
       "  --paused         with --play: start paused\n"
       "  --help           show this help and exit\n"
       "  --version        show the version and exit\n"
       "\n"
       "Keys:\n"
       "  arrow keys       walk the hero; hold one before a crossing to turn there\n"
       "  Z                drop the banana one step ahead of the hero\n"
       "  Alt+Enter, F11   switch fullscreen on and off\n"
       "  Enter            close the GAME OVER box\n"
       "\n"
       "Keys while watching a replay (the caption shows time, tick and speed):\n"
       "  Space, K         pause and resume\n"
       "  , and .          one tick back and forward (pausing)\n"
       "  Left, Right      5 seconds back and forward; J, L 10 seconds\n"
       "  Home, End        the start and the end; 0..9 0% to 90% of the way\n"
       "  < and >          slower and faster: 1/4, 1/2, 1, 2, 4, 8 times\n"
       "  gamepad          south or Start pause, D-pad left/right 5 s, up/down\n"
       "                   10 s, shoulders speed, west/north one tick back/forward,\n"
       "                   Back the start\n"
       "\n"
       "Gamepad: the D-pad or the left stick walks the hero, and a held direction\n"
       "repeats like a held key; the south button (A, Cross) drops the banana and\n"
       "closes the GAME OVER box.\n"
       "\n"
       "pukonbo-replay FILE plays a recording without a window and prints the\n"
       "state of the game; see the manual page, pukonbo(6).\n");

// A fault of the command line: one line naming it, then where to look.
int Fault(const std::string& line) {
  // Status 2 marks a fault of the command line, apart from the 1 that Say gives for a failed
  // write.
  std::fprintf(stderr, "pukonbo: %s\n%s\n", line.c_str(),
               Tr("Try 'pukonbo --help' for more information."));
  return 2;
}

// Text for stdout, and status 1 if it could not be written (a closed pipe).
int Say(const char* text) {
  std::fputs(text, stdout);
  // fflush pushes the buffered text out now, so a write that fails shows here rather than unseen
  // at exit.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "pukonbo: %s\n", Tr("cannot write to standard output"));
    return 1;
  }
  return 0;
}

}  // namespace

std::optional<int> ReadOptions(int argc, char** argv, Options& options) {
  opterr = 0;  // our own words for every fault, one line each
  // Restarts the scan at argv[1], so the parse does not depend on any earlier use of getopt.
  optind = 1;
  // A leading ':' tells a missing value from an unknown option.
  for (int code; (code = getopt_long(argc, argv, ":", kOptions, nullptr)) != -1;) {
    // An option without a value has a null optarg and an empty value. optarg equals argv[optind -
    // 1] only when the value was the next word, so "--record=--play" still counts as a file name.
    const std::string value = optarg ? optarg : "";
    // "--record --play x" is a forgotten value, not a file named "--play".
    if (optarg && optarg == argv[optind - 1] && value.starts_with("--"))
      return Fault(Tr("option '%s' needs a value", {NameOf(code)}));
    switch (code) {
      case ':':
        // A required value is missing at the end of the line; optopt holds that option's code, so
        // "--record" alone is named "--record".
        return Fault(Tr("option '%s' needs a value", {NameOf(optopt)}));
      // Three cases arrive here. A known no-value option given "=value" leaves optopt at its code.
      // A single-dash letter leaves that letter, as none are defined. An unknown long option
      // leaves 0, and its word up to '=' is named, so "--colour=red" reads as "--colour".
      case '?': {
        if (optopt >= kScale) return Fault(Tr("option '%s' takes no value", {NameOf(optopt)}));
        if (optopt != 0)
          return Fault(Tr("unknown option '%s'", {"-" + Printable(std::string(1, char(optopt)))}));
        std::string arg = argv[optind - 1];
        return Fault(Tr("unknown option '%s'", {Printable(arg.substr(0, arg.find('=')))}));
      }
      case kHelp:
        // Help and version end the parse at once with Say's status, 0 or 1, and the options after
        // them are not read.
        return Say(Tr(kUsage));
      case kVersion:
        return Say("pukonbo " PUKONBO_VERSION "\n");
      case kScale:
        // Exactly one digit from 1 to 8 is accepted, so "08", "10" and "0" are refused; '3' - '0'
        // gives a scale of 3.
        if (value.size() != 1 || value[0] < '1' || value[0] > '8')
          return Fault(
              Tr("--scale takes a whole number from 1 to 8, not '%s'", {Printable(value)}));
        options.scale = value[0] - '0';
        break;
      case kFullscreen:
        options.fullscreen = true;
        break;
      case kNoPause:
        options.pause = false;
        break;
      case kRecord:
      case kPlay:
        // "--play=" gives an empty value. A later --record or --play replaces the path an earlier
        // one gave.
        if (value.empty()) return Fault(Tr("option '%s' needs a file name", {NameOf(code)}));
        (code == kRecord ? options.record_path : options.play_path) = value;
        break;
      case kFrom:
      case kSpeed:
      case kPaused:
        // ReadWatchOption stores the value in options.watching and returns a fault's text when it
        // refuses it.
        if (const auto fault = ReadWatchOption(NameOf(code), value, options.watching))
          return Fault(*fault);
        break;
    }
  }
  // Any word left once the options end, including one after "--", is a fault.
  if (optind < argc) return Fault(Tr("unexpected argument '%s'", {Printable(argv[optind])}));
  // These are checked only after the whole line is read, so the order of the options does not
  // matter.
  if (!options.record_path.empty() && !options.play_path.empty())
    return Fault(Tr("--record and --play cannot be used together"));
  if (options.watching.steered && options.play_path.empty())
    return Fault(Tr("--from, --speed and --paused go with --play"));
  // No value means go on; any value is the exit status to end with.
  return std::nullopt;
}

std::optional<int> OpenFiles(Options& options) {
  std::string error;
  // The replay is opened first and its status returned unchanged. The recorder is made only when
  // --record gave a path, and when Open fails it fills error, which ends with status 2.
  if (const auto status = OpenReplay(options)) return status;
  if (!options.record_path.empty()) {
    options.record = std::make_unique<Recorder>();
    if (!options.record->Open(options.record_path, error)) {
      std::fprintf(stderr, "pukonbo: %s\n", error.c_str());
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace pukonbo
