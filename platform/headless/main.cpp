// pukonbo-replay [SCRIPT]: runs a script through the game's rules headless.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>

#include "platform/headless/replay_tool.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
#ifdef _WIN32
  // Bytes as they are: JSON Lines end in LF, and a script reads the same as
  // from a file, not through Windows' CRLF text mode.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  // A closed pipe is a write that fails, said in a line, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  if (argc > 2) {
    std::cerr << "usage: pukonbo-replay [SCRIPT]\n";
    return 2;
  }
  if (argc < 2 || std::strcmp(argv[1], "-") == 0) {
    return pukonbo::RunReplay(std::cin, std::cout, std::cerr);
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "pukonbo-replay: cannot read " << argv[1] << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  const int status = pukonbo::RunReplay(file, std::cout, std::cerr);
  if (file.bad()) {  // a directory opens, then fails on the first read
    std::cerr << "pukonbo-replay: cannot read " << argv[1] << "\n";
    return 2;
  }
  return status;
}
