// pukonbo-replay [SCRIPT]: runs a script through the game's rules headless.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "generated/version.h"
#include "platform/file/script_file.h"
#include "platform/headless/replay_tool.h"
#include "replay/text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define PK_OPEN _open
#define PK_READ_ONLY (_O_RDONLY | _O_BINARY)
#else
#include <fcntl.h>
#define PK_OPEN open
#define PK_READ_ONLY (O_RDONLY | O_NOCTTY | O_CLOEXEC)
#endif

namespace {

constexpr char kUsage[] =
    "Usage: pukonbo-replay [SCRIPT]\n"
    "Plays a recorded game or replay script without a window and prints the\n"
    "state of the game as JSON Lines. Without SCRIPT, or with -, it reads\n"
    "standard input, playing each line as it comes.\n"
    "\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "See the manual page, pukonbo-replay(6).\n";

// Text for stdout: status 0, or 1 and one line when it could not be written
// (a full disk; a closed pipe too, as SIGPIPE is ignored here).
int Say(const char* text) {
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "pukonbo-replay: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes as they are: JSON Lines and messages end in LF, and a script reads
  // the same as from a file, not through Windows' CRLF text mode.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  // A closed pipe is a write that fails, said in a line, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help") return Say(kUsage);
  if (arg == "--version") return Say("pukonbo-replay " PUKONBO_VERSION "\n");
  if (argc > 2 || (arg.starts_with("-") && arg != "-")) {
    std::cerr << "usage: pukonbo-replay [SCRIPT] (pukonbo-replay --help tells more)\n";
    return 2;
  }
  // A script file is read as standard input is, by the same path.
  const bool file = argc == 2 && arg != "-";
  const std::string name = file ? pukonbo::Printable(arg) : "standard input";
  const int fd = file ? PK_OPEN(argv[1], PK_READ_ONLY) : 0;
  if (fd < 0) {
    std::cerr << "pukonbo-replay: cannot read " << name << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  // A script larger than any game is refused before anything is played.
  if (pukonbo::LargerThanAScript(fd)) {
    std::cerr << "pukonbo-replay: " << name << ": " << pukonbo::ScriptLines::kTooLarge << "\n";
    return 2;
  }
  pukonbo::FileBytes bytes(fd);
  const int status = pukonbo::RunReplay(bytes, std::cout, std::cerr);
  if (bytes.Error() != 0) {  // a directory opens, then fails on the first read
    std::cerr << "pukonbo-replay: cannot read " << name << ": " << std::strerror(bytes.Error())
              << "\n";
    return 2;
  }
  return status;
}
