// pukonbo-replay [SCRIPT]: runs a script through the game's rules headless.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "platform/headless/replay_tool.h"
#include "replay/script.h"
#include "replay/text.h"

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
  // A script larger than any game is refused before anything is played.
  constexpr char kTooLarge[] = "pukonbo-replay: %s: %s\n";
  if (argc < 2 || std::strcmp(argv[1], "-") == 0) {
    if (pukonbo::LargerThanAScript(fileno(stdin))) {
      std::fprintf(stderr, kTooLarge, "standard input", pukonbo::ScriptLines::kTooLarge);
      return 2;
    }
    return pukonbo::RunReplay(std::cin, std::cout, std::cerr);
  }
  const std::string name = pukonbo::Printable(argv[1]);
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "pukonbo-replay: cannot read " << name << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  struct stat info;
  if (stat(argv[1], &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uintmax_t>(info.st_size) > pukonbo::kLargestScript) {
    std::fprintf(stderr, kTooLarge, name.c_str(), pukonbo::ScriptLines::kTooLarge);
    return 2;
  }
  const int status = pukonbo::RunReplay(file, std::cout, std::cerr);
  if (file.bad()) {  // a directory opens, then fails on the first read
    std::cerr << "pukonbo-replay: cannot read " << name << "\n";
    return 2;
  }
  return status;
}
