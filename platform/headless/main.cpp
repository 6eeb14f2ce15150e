// pukonbo-replay [SCRIPT | LINK]: runs a script through the game's rules
// headless; pukonbo-replay --link [SCRIPT] prints the script as a link.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/replay_tool.h"
#include "platform/link/link.h"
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
  const bool to_link = argc > 1 && std::strcmp(argv[1], "--link") == 0;
  if (to_link) --argc, ++argv;
  if (argc > 2) {
    std::cerr << "usage: pukonbo-replay [SCRIPT | LINK], pukonbo-replay --link [SCRIPT]\n";
    return 2;
  }
  // A link plays as the file it was made from; its &t= is the viewer's.
  if (!to_link && argc == 2 && pukonbo::IsLink(argv[1])) {
    pukonbo::Link link;
    std::string error;
    if (!pukonbo::ReadLink(argv[1], link, error)) {
      std::cerr << "pukonbo-replay: " << error << "\n";
      return 2;
    }
    std::ios::sync_with_stdio(false);
    std::istringstream in(link.script);
    return pukonbo::RunReplay(in, std::cout, std::cerr);
  }
  // A script file is read as standard input is, by the same path.
  const bool file = argc == 2 && std::strcmp(argv[1], "-") != 0;
  const std::string name = file ? pukonbo::Printable(argv[1]) : "standard input";
  if (file && !std::freopen(argv[1], "rb", stdin)) {
    std::cerr << "pukonbo-replay: cannot read " << name << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  // A script larger than any game is refused before anything is played.
  if (pukonbo::LargerThanAScript(fileno(stdin))) {
    std::cerr << "pukonbo-replay: " << name << ": " << pukonbo::ScriptLines::kTooLarge << "\n";
    return 2;
  }
  if (to_link) {
    // The whole script, read as --play reads it, so a link is only ever
    // made of a replay.
    // Up to a byte past the limit, which the reader then refuses.
    std::string text(pukonbo::kLargestScript + 1, '\0');
    std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::cin.gcount()));
    std::vector<pukonbo::Command> commands;
    std::string error;
    if (std::cin.bad() || !pukonbo::ReadScript(text, commands, error)) {
      std::cerr << "pukonbo-replay: " << name << ": " << (std::cin.bad() ? "cannot be read" : error)
                << "\n";
      return 2;
    }
    const std::string fragment = pukonbo::LinkFragment(text);
    std::cout << fragment << "\n" << std::flush;
    if (fragment.empty() || !std::cout) {
      std::cerr << "pukonbo-replay: cannot write the link\n";
      return 1;
    }
    return 0;
  }
  const int status = pukonbo::RunReplay(std::cin, std::cout, std::cerr);
  if (std::cin.bad()) {  // a directory opens, then fails on the first read
    std::cerr << "pukonbo-replay: cannot read " << name << "\n";
    return 2;
  }
  return status;
}
