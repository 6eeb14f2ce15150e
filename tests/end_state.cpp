// Prints the state line of a replay's last frame: at a catch, the game as
// the GAME OVER box finds it, which pukonbo-replay never prints (the tick is
// left unfinished).
#include <cstdio>
#include <string>

#include "platform/file/script_file.h"
#include "replay/viewer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: end_state SCRIPT\n");
    return 2;
  }
  pukonbo::Script script;
  std::string error;
  if (!pukonbo::LoadScript(argv[1], script, error)) {
    std::fprintf(stderr, "end_state: %s\n", error.c_str());
    return 1;
  }
  auto viewer = pukonbo::Viewer::Open(std::move(script), error);
  if (!viewer) {
    std::fprintf(stderr, "end_state: %s\n", error.c_str());
    return 1;
  }
  viewer->ToEnd();
  std::string line;
  viewer->WriteStateLine(line);
  std::printf("%s\n", line.c_str());
  return 0;
}
