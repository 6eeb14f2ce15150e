// pukonbo-replay [SCRIPT]: runs a script through the game's rules headless.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/headless/replay_tool.h"
#include "platform/i18n.h"
#include "replay/script.h"
#include "replay/text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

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
  if (argc > 2) {
    std::cerr << pukonbo::Tr("usage: pukonbo-replay [SCRIPT]") << "\n";
    return 2;
  }
  // A script file is read as standard input is, by the same path.
  const bool file = argc == 2 && std::strcmp(argv[1], "-") != 0;
  const std::string name = file ? pukonbo::Printable(argv[1]) : pukonbo::Tr("standard input");
  if (file && !std::freopen(argv[1], "rb", stdin)) {
    std::cerr << "pukonbo-replay: "
              << pukonbo::Tr("cannot read %s: %s", {name, std::strerror(errno)}) << "\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  // A script larger than any game is refused before anything is played.
  if (pukonbo::LargerThanAScript(fileno(stdin))) {
    std::cerr << "pukonbo-replay: " << name << ": " << pukonbo::Tr(pukonbo::ScriptLines::kTooLarge)
              << "\n";
    return 2;
  }
  const int status = pukonbo::RunReplay(std::cin, std::cout, std::cerr);
  if (std::cin.bad()) {  // a directory opens, then fails on the first read
    std::cerr << "pukonbo-replay: " << pukonbo::Tr("cannot read %s", {name}) << "\n";
    return 2;
  }
  return status;
}
